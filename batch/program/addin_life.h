// The add-in's life in the substitute host, as a user of the spreadsheet host
// would see it: load, open (the registration as the function wizard shows
// it), the add-in manager's name, add, then the mode's work, remove, close
// and unload, each step checked and a failure diagnosed from the host's
// records (life_story.h tells it).
#pragma once

#include <functional>

#include "substitute_host/substitute_host.h"

// The whole life around work, which gets LinExpT50 bound once; work is left
// out when a step before it failed so that its results would be meaningless.
void LiveAddIn(const std::function<void(const HostRegistration* t50)>& work);

// T50 through the function bound once, as a spreadsheet binds a formula to
// its function; a PairFunction whose context is the binding. False once
// LinExpT50 is no longer defined.
bool EvaluateT50(double kappa, double tempt, double* t50, void* bound);

// --version: the program's version, the module's version record and the
// build's date; the exit status.
int ShowVersion();

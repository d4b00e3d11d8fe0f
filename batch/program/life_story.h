// The add-in's life as it is told: on standard output, or in the CSV mode on
// standard error, where without --verbose it is held back and told only once
// a step fails.
#pragma once

#include <stdio.h>

#include <string>

void TellLifeOn(FILE* stream, bool heldBack);
// A piece of the life (printf form).
void Tell(const char* format, ...);
// From here on the life is told, for problems that are told in any case;
// what was held back stays untold.
void TellLifeFromHere();
// A failed step: the life so far, then the message; status kExitAddInLife.
void LifeFailed(const std::string& what);

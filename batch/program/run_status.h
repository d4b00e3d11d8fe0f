// How the run ends: its exit status, the highest raised (options.h), and
// the interrupt that came.
#pragma once

#include "batch/csv/csv_engine.h"

void RaiseStatus(int status);
int RunStatus();

// 130 (Ctrl-C) or 143 (SIGTERM) once interrupted, else 0.
int InterruptStatus();
// The platform's interrupt handler: the CSV engine's run, if one goes on,
// ends at a whole row. Safe in a signal handler.
void Interrupted(int status);
// An interrupt not yet told (the CSV mode tells its run's own), with its status.
void TellInterrupt();
// The results are in place: an interrupt from now on comes after the work is
// done and changes neither the results nor the status.
void SettleRun();
// The CSV engine's control: the interrupt reaches the run through it, and
// the progress line reads the run's progress from it.
CsvEngineControl* EngineControl();

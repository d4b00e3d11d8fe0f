// How the run ends: its exit status, the highest raised (options.h), and
// the interrupt that came.
#pragma once

void RaiseStatus(int status);
int RunStatus();

// 130 (Ctrl-C) or 143 (SIGTERM) once interrupted, else 0.
int InterruptStatus();
// The platform's interrupt handler: the batch, if one runs, ends at a whole
// row. Safe in a signal handler.
void Interrupted(int status);
// An interrupt not yet told (the batch tells its own), with its status.
void TellInterrupt();
// The results are in place: an interrupt from now on comes after the work is
// done and changes neither the results nor the status.
void SettleRun();

/*
 * Holds the run's exit status, which only rises, and apart from it the interrupt's, which the
 * handler stores and TellInterrupt later reports and raises.
 */
#include "batch/program/run_status.h"

#include <signal.h>
#include <stdio.h>

#include "batch/program/options.h"

namespace {

int status = kExitComplete;
volatile sig_atomic_t interrupt_status = 0;
bool settled = false;
CsvEngineControl engine_control;

}  // namespace

void RaiseStatus(int s) {
  if (s > status) status = s;
}

int RunStatus() { return status; }

int InterruptStatus() { return interrupt_status; }

void Interrupted(int s) {
  interrupt_status = s;
  engine_control.interrupt = true;
}

void TellInterrupt() {
  // Raising the status also keeps a second call silent, as the status is then no longer below the
  // interrupt's.
  if (interrupt_status && !settled && status < interrupt_status) {
    fprintf(stderr, "kqa_batch: interrupted\n");
    RaiseStatus(interrupt_status);
  }
}

void SettleRun() { settled = true; }

CsvEngineControl* EngineControl() { return &engine_control; }

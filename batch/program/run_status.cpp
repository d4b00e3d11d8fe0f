#include "batch/program/run_status.h"

#include <signal.h>
#include <stdio.h>

#include "batch/csv/csv_batch.h"
#include "batch/program/options.h"

namespace {

int status = kExitComplete;
volatile sig_atomic_t interrupt_status = 0;
bool settled = false;

}  // namespace

void RaiseStatus(int s) {
  if (s > status) status = s;
}

int RunStatus() { return status; }

int InterruptStatus() { return interrupt_status; }

void Interrupted(int s) {
  interrupt_status = s;
  InterruptCsvBatch();
}

void TellInterrupt() {
  if (interrupt_status && !settled && status < interrupt_status) {
    fprintf(stderr, "kqa_batch: interrupted\n");
    RaiseStatus(interrupt_status);
  }
}

void SettleRun() { settled = true; }

/*
 * Runs the CSV engine between an opened input and either standard output or an output file, inside
 * the add-in's life. RunCsv opens both ends before LiveAddIn, so a refused file costs no load, and
 * Compute is the work done while the function is bound. Small adapters give the engine its input
 * through an untyped pointer. TellEnd turns the engine's end into a message and a status, and that
 * status then goes to FinishOutput with the temporary file.
 */
#include "batch/program/csv_mode.h"

#include <stdio.h>

#include <string>

#include "batch/csv/csv_engine.h"
#include "batch/platform_io/platform_io.h"
#include "batch/program/addin_life.h"
#include "batch/program/life_story.h"
#include "batch/program/output_file.h"
#include "batch/program/progress_line.h"
#include "batch/program/run_status.h"
#include "batch/shared/safe_text.h"

namespace {

// The context is the whole InputFile, while ReadInput wants only the handle inside it.
long long ReadInputSource(void* file, char* buffer, size_t size, std::string* reason) {
  return ReadInput(static_cast<InputFile*>(file)->handle, buffer, size, reason);
}

long long ReadInputSourceAt(void* file, long long offset, char* buffer, size_t size, std::string* reason) {
  return ReadInputAt(static_cast<const InputFile*>(file), offset, buffer, size, reason);
}

long long InputSourceSize(void* file) { return InputSize(static_cast<const InputFile*>(file)); }

// An input that cannot be read at places gets the sequential reader alone, and the last two
// members stay at their defaults. The source keeps the pointer, so input must stay open until the
// engine is done.
ByteSource InputSource(InputFile* input) {
  if (!InputReadsAtPlaces(input)) return {ReadInputSource, input};
  return {ReadInputSource, input, ReadInputSourceAt, InputSourceSize};
}

// The run's end as the user is told it, and its status.
void TellEnd(const CsvEngineResult& r, const ProgramOptions& options, bool to_file) {
  const std::string& name = options.csvPath;
  const std::string shown = name == "-" ? "standard input" : ShownName(name);
  switch (r.end) {
    case CsvEngineEnd::kComplete: break;
    case CsvEngineEnd::kRefused:
      fprintf(stderr, "kqa_batch: cannot compute %s: %s\n", shown.c_str(), r.reason.c_str());
      RaiseStatus(kExitUsage);
      break;
    case CsvEngineEnd::kReadError:
    case CsvEngineEnd::kNotUtf8:
      // The same error has two statuses: with no line read nothing was computed and it counts as
      // an unreadable input (2); after 10 lines, say, rows may already be out and it is a read
      // error (4).
      if (r.lines == 0) {  // not one line could be read
        fprintf(stderr, "kqa_batch: cannot read %s: %s\n", shown.c_str(), r.reason.c_str());
        RaiseStatus(kExitUsage);
      } else {
        fprintf(stderr, "kqa_batch: reading %s failed after line %lld: %s\n", shown.c_str(), r.lines, r.reason.c_str());
        RaiseStatus(kExitReadError);
      }
      break;
    case CsvEngineEnd::kWriteError:
      fprintf(stderr, "kqa_batch: writing %s failed: %s\n",
              to_file ? ShownName(options.outputPath).c_str() : "standard output", r.reason.c_str());
      RaiseStatus(kExitWriteError);
      break;
    case CsvEngineEnd::kEvaluationFailed:
      LifeFailed("LinExpT50 could no longer be evaluated; stopped after the rows written");
      break;
    case CsvEngineEnd::kInterrupted:
      fprintf(stderr, "kqa_batch: interrupted after %lld rows\n", r.rows);
      // The recorded status tells 130 from 143; 130 stands in when the engine reports an
      // interruption but none is recorded.
      RaiseStatus(InterruptStatus() ? InterruptStatus() : kExitInterrupted);
      break;
  }
  // Told for every end, failed ones included, so the user sees how far the run came.
  fprintf(stderr, "computed %lld rows, %lld bad\n", r.rows, r.badRows);
  if (r.badRows) RaiseStatus(kExitBadRows);
}

// The results go to output when it is set, else to standard output.
void Compute(const HostRegistration* t50, InputFile* input, const ProgramOptions& options, OutputFile* output) {
  // Only standard output gets a function that takes bytes back; an output file is kept or
  // discarded as a whole.
  const ByteSink results = output ? ByteSink{WriteOutput, output, nullptr}
                                  : ByteSink{WriteStandardOutput, nullptr, TakeBackStandardOutput};
  // Not over results that go to the same screen.
  if (output || !StandardOutputIsTerminal()) StartProgressLine(InputSize(input), EngineControl());
  // A copy, because the control and the speaker belong to this run and the parsed options are
  // const.
  CsvEngineOptions engine = options.csv;
  engine.control = EngineControl();
  engine.speaker = "kqa_batch: ";
  const CsvEngineResult r = RunCsvEngine(InputSource(input), EvaluateT50, const_cast<HostRegistration*>(t50),
                                         results, {WriteBesideProgressLine, nullptr, nullptr}, engine);
  // Stopped before TellEnd writes, so that the closing messages do not land on the progress line.
  StopProgressLine();
  TellEnd(r, options, output != nullptr);
}

}  // namespace

void RunCsv(const ProgramOptions& options) {
  TellLifeOn(stderr, !options.verbose);
  InputFile input = {};
  OutputFile output = {};
  const bool to_file = !options.outputPath.empty();
  std::string reason;
  if (!OpenInput(options.csvPath, &input, &reason)) {
    fprintf(stderr, "kqa_batch: cannot read %s: %s\n",
            options.csvPath == "-" ? "standard input" : ShownName(options.csvPath).c_str(), reason.c_str());
    RaiseStatus(kExitUsage);
    return;
  }
  if (to_file && !OpenOutput(options.outputPath, &output, &reason)) {
    fprintf(stderr, "kqa_batch: cannot write %s: %s\n", ShownName(options.outputPath).c_str(), reason.c_str());
    CloseInput(&input);
    RaiseStatus(kExitUsage);
    return;
  }
  // The lambda holds references to locals, which is sound because LiveAddIn calls it before
  // returning. When the opening fails it is not called at all, and the code below still settles
  // the files.
  LiveAddIn([&](const HostRegistration* t50) { Compute(t50, &input, options, to_file ? &output : nullptr); });
  // Closed first: on Windows a file still open cannot be replaced, and the
  // output may be the input itself.
  CloseInput(&input);
  TellInterrupt();
  if (!to_file) return;
  // Reached even when nothing was computed, since the temporary file exists from OpenOutput on.
  // The status is read only here, after the life and the interrupt have had their say in it.
  RaiseStatus(FinishOutput(&output, RunStatus(), InterruptStatus() != 0));
  if (output.kept) SettleRun();
}

// One line on standard error that shows how far a long CSV run is, when a
// person watches it on a terminal: the share of the file read (its size
// known), rows, rows per second and the time left.
#pragma once

#include <stddef.h>

#include <string>

#include "batch/csv/csv_engine.h"

// Shown after about a second, at most ten times a second, and only when
// standard error is a terminal; inputSize is -1 when it is not known. The
// run's progress is read from progress, which outlives the line.
void StartProgressLine(long long inputSize, const CsvEngineControl* progress);
// Clears the line; nothing else is left of it.
void StopProgressLine();
// A ByteSink's write for the CSV engine's messages: the line is cleared first, so
// that a message stands on a line of its own, and drawn again later.
bool WriteBesideProgressLine(void* unused, const char* data, size_t size, size_t* written, std::string* reason);

// The text of the line; empty until there is something to show.
std::string ProgressText(long long inputSize, long long bytesRead, long long rows, double seconds);

/*
 * Draws a status line from a thread of its own and lets messages share standard error with it.
 * StartProgressLine makes the shared state and the thread; Draw samples the run's counters until
 * StopProgressLine sets stopping, wakes it and joins it. While the line exists, each write here is
 * made with its lock held, and shownWidth tells how much must be blanked. The pointer itself is
 * not under the lock, so starting and stopping must not overlap a message being written.
 */
#include "batch/program/progress_line.h"

#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "batch/csv/csv_engine.h"
#include "batch/platform_io/platform_io.h"

namespace {

constexpr auto kFirstShown = std::chrono::seconds(1);
constexpr auto kRedrawn = std::chrono::milliseconds(100);

struct ProgressLine {
  std::mutex lock;  // the line and the messages share standard error
  std::condition_variable stopped;
  bool stopping = false;
  size_t shownWidth = 0;  // 0: nothing on the line
  std::thread drawer;
};

ProgressLine* line = nullptr;

void Put(const std::string& text) {
  size_t ignored;
  std::string reason;
  WriteStandardError(nullptr, text.data(), text.size(), &ignored, &reason);
}

// Blanks over the line: a carriage return alone would leave its end.
void ClearLocked() {
  if (line->shownWidth == 0) return;
  Put("\r" + std::string(line->shownWidth, ' ') + "\r");
  line->shownWidth = 0;
}

// A comma goes before a digit when a multiple of three digits remains: 1234567 has six left at
// index 1 and three at index 4, giving 1,234,567.
std::string Grouped(long long n) {
  std::string digits = std::to_string(n), s;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) s += ',';
    s += digits[i];
  }
  return s;
}

// Rounded to whole seconds before the unit is chosen, so 59.6 gives "1 min 0 s", not "60 s"; 3725
// gives "1 h 2 min".
std::string Duration(double seconds) {
  const long long s = static_cast<long long>(seconds + 0.5);
  if (s < 60) return std::to_string(s) + " s";
  if (s < 3600) return std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s";
  return std::to_string(s / 3600) + " h " + std::to_string(s % 3600 / 60) + " min";
}

void Draw(long long input_size, const CsvEngineControl* progress) {
  const auto start = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> hold(line->lock);
  // True when the stop came within the first second: a short run shows no line. The wait releases
  // the lock, so messages can be written meanwhile.
  if (line->stopped.wait_for(hold, kFirstShown, [] { return line->stopping; })) return;
  do {
    const long long bytes = progress->bytesRead.load(std::memory_order_relaxed);
    const long long rows = progress->rowsWritten.load(std::memory_order_relaxed);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string text = ProgressText(input_size, bytes, rows, seconds);
    // A line that wraps cannot be drawn over: cut to the terminal's width,
    // its last column left free (some terminals wrap on it).
    const int columns = StandardErrorColumns();
    if (columns > 1 && text.size() >= static_cast<size_t>(columns)) text.resize(static_cast<size_t>(columns) - 1);
    if (!text.empty()) {
      const size_t width = text.size();
      // A shorter text is padded over the old one: 40 characters after 50 get 10 blanks, and the
      // width kept stays 50.
      Put("\r" + text + (width < line->shownWidth ? std::string(line->shownWidth - width, ' ') : std::string()));
      line->shownWidth = std::max(width, line->shownWidth);
    }
  } while (!line->stopped.wait_for(hold, kRedrawn, [] { return line->stopping; }));
}

}  // namespace

std::string ProgressText(long long input_size, long long bytes_read, long long rows, double seconds) {
  if (seconds <= 0) return "";
  std::string text;
  // A file that grows while it is read can pass its first size; the share and the time left are
  // then dropped.
  const bool sized = input_size > 0 && bytes_read <= input_size;
  if (sized) text += std::to_string(bytes_read * 100 / input_size) + "% read, ";
  text += Grouped(rows) + " rows, " + Grouped(static_cast<long long>(rows / seconds)) + " rows/s";
  // The rate so far is taken to hold: 25 of 100 bytes in 10 s leave 10 * 75 / 25 = 30 s.
  if (sized && bytes_read > 0) text += ", " + Duration(seconds * static_cast<double>(input_size - bytes_read) / static_cast<double>(bytes_read)) + " left";
  return text;
}

void StartProgressLine(long long input_size, const CsvEngineControl* progress) {
  if (line || !StandardErrorIsTerminal()) return;
  // Set before the thread starts, since Draw uses it at once.
  line = new ProgressLine;
  line->drawer = std::thread(Draw, input_size, progress);
}

void StopProgressLine() {
  if (!line) return;
  {
    std::lock_guard<std::mutex> hold(line->lock);
    // Set under the lock, so that Draw cannot miss it between its test and its wait, nor draw
    // again after the clearing.
    line->stopping = true;
    ClearLocked();
  }
  line->stopped.notify_all();
  // The lock is released by now: Draw must take it again to leave its wait.
  line->drawer.join();
  delete line;
  line = nullptr;
}

bool WriteBesideProgressLine(void*, const char* data, size_t size, size_t* written, std::string* reason) {
  if (!line) return WriteStandardError(nullptr, data, size, written, reason);
  std::lock_guard<std::mutex> hold(line->lock);
  ClearLocked();
  return WriteStandardError(nullptr, data, size, written, reason);
}

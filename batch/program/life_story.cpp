/*
 * Formats the life's messages and either prints them at once or gathers them in held_life, which
 * LifeFailed prints ahead of its own message when a step fails.
 */
#include "batch/program/life_story.h"

#include <stdarg.h>

#include "batch/program/options.h"
#include "batch/program/run_status.h"

namespace {

FILE* lifecycle = stdout;
bool life_held = false;
std::string held_life;

}  // namespace

void TellLifeOn(FILE* stream, bool heldBack) {
  lifecycle = stream;
  life_held = heldBack;
}

void Tell(const char* format, ...) {
  va_list args;
  va_start(args, format);
  char small[512];
  const int n = vsnprintf(small, sizeof small, format, args);
  va_end(args);
  std::string text = small;
  // The length returned leaves out the terminator, so 512 already means a cut text. The second
  // pass needs a fresh va_start, because the first one used the arguments up.
  if (n >= static_cast<int>(sizeof small)) {
    text.resize(static_cast<size_t>(n) + 1);
    va_start(args, format);
    vsnprintf(&text[0], text.size(), format, args);
    va_end(args);
    text.resize(static_cast<size_t>(n));
  }
  if (life_held) held_life += text;
  else fputs(text.c_str(), lifecycle);
}

void TellLifeFromHere() { life_held = false; }

void LifeFailed(const std::string& what) {
  if (life_held) {  // the life so far, up to the step that failed
    life_held = false;
    fputs(held_life.c_str(), lifecycle);
    held_life.clear();
  }
  fprintf(stderr, "kqa_batch: %s\n", what.c_str());
  RaiseStatus(kExitAddInLife);
}

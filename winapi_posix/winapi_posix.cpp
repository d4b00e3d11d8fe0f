/*
 * Formats printf-like text into bounded buffers and passes debug text to a registered listener.
 * The formatting entry points wrap the caller's buffer and its limit in a Sink, and Format walks
 * the format string once, sending every character through Sink::Put. Output past the limit is
 * dropped but still parsed, and only the bounded form reports the loss. The listener and its
 * context are shared by the whole process.
 */
#include "winapi_posix/winapi_posix.h"

#include <string.h>

namespace {

DebugOutputListener listener;
void* listener_context;

struct Sink {
  char* out;
  int size;  // room, including the NUL
  int used;
  bool cut;
  void Put(char ch) {
    // Keeps the last byte free for the NUL, so used never passes size - 1.
    if (used < size - 1) {
      out[used++] = ch;
    } else {
      cut = true;
    }
  }
};

// Left-aligned text is filled with spaces whatever pad says, since zeros after a number would
// change its value. Text longer than width is written whole.
void PutPadded(Sink& sink, const char* text, int length, int width, bool left, char pad) {
  if (!left)
    for (int i = length; i < width; ++i) sink.Put(pad);
  for (int i = 0; i < length; ++i) sink.Put(text[i]);
  if (left)
    for (int i = length; i < width; ++i) sink.Put(' ');
}

int Format(Sink& sink, const char* format, va_list args) {
  for (const char* p = format; *p; ++p) {
    if (*p != '%') {
      sink.Put(*p);
      continue;
    }
    ++p;
    if (*p == '%') {
      sink.Put('%');
      continue;
    }
    bool left = false;
    char pad = ' ';
    if (*p == '-') left = true, ++p;
    if (*p == '0') pad = '0', ++p;
    int width = 0;
    while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
    int precision = -1;
    if (*p == '.') {
      precision = 0;
      ++p;
      while (*p >= '0' && *p <= '9') precision = precision * 10 + (*p++ - '0');
    }
    bool is_short = false;
    if (*p == 'l') {
      ++p;
    } else if (*p == 'h') {
      is_short = true;
      ++p;
    }
    char digits[16];
    switch (*p) {
      case 's': {
        const char* s = va_arg(args, const char*);
        if (!s) s = "(null)";
        int length = 0;
        while (s[length] && (precision < 0 || length < precision)) ++length;
        PutPadded(sink, s, length, width, left, ' ');
        break;
      }
      case 'c': {
        const char ch = static_cast<char>(va_arg(args, int));
        PutPadded(sink, &ch, 1, width, left, ' ');
        break;
      }
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X': {
        const unsigned raw = va_arg(args, unsigned);
        const bool is_signed = *p == 'd' || *p == 'i';
        unsigned value = is_short ? (raw & 0xFFFFu) : raw;
        bool negative = false;
        if (is_signed) {
          const int v = is_short ? static_cast<int16_t>(value) : static_cast<int>(value);
          if (v < 0) {
            negative = true;
            // Negating as unsigned also handles the smallest int, whose magnitude does not fit in
            // an int.
            value = 0u - static_cast<unsigned>(v);
          } else {
            value = static_cast<unsigned>(v);
          }
        }
        const unsigned base = (*p == 'x' || *p == 'X') ? 16 : 10;
        const char* alphabet = *p == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
        int n = 0;
        // Digits fill the array from its end backwards, lowest first; the body runs once even for
        // 0, giving "0".
        do {
          digits[sizeof digits - 1 - n++] = alphabet[value % base];
          value /= base;
        } while (value);
        if (negative) {
          // With zero padding the sign must precede the zeros: %05d of -42 puts '-', leaves width
          // 4, then "0042". With spaces it joins the digits instead.
          if (pad == '0') {
            sink.Put('-');
            --width;
          } else {
            digits[sizeof digits - 1 - n++] = '-';
          }
        }
        PutPadded(sink, digits + sizeof digits - n, n, width, left, pad);
        break;
      }
      case '\0':
        // Steps back so that the loop's ++p lands on the NUL again and ends there, not beyond it.
        --p;  // a lone % at the end
        break;
      default:
        sink.Put(*p);
        break;
    }
  }
  if (sink.size > 0) sink.out[sink.used] = '\0';
  return sink.used;
}

}  // namespace

extern "C" {

int lstrlenA(LPCSTR text) { return text ? static_cast<int>(strlen(text)) : 0; }

void OutputDebugStringA(LPCSTR text) {
  if (listener) listener(text ? text : "", listener_context);
}

int wvsprintfA(LPSTR buffer, LPCSTR format, va_list args) {
  Sink sink{buffer, 1024, 0, false};
  return Format(sink, format, args);
}

int wsprintfA(LPSTR buffer, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  const int n = wvsprintfA(buffer, format, args);
  va_end(args);
  return n;
}

int wvnsprintfA(LPSTR buffer, int size, LPCSTR format, va_list args) {
  // Returns before the buffer is touched, as there is no room even for the NUL.
  if (size <= 0) return -1;
  Sink sink{buffer, size, 0, false};
  const int n = Format(sink, format, args);
  return sink.cut ? -1 : n;
}

void PosixSetDebugOutputListener(DebugOutputListener l, void* context) {
  listener = l;
  listener_context = context;
}
}

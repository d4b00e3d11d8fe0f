// Diagnostics on the debugger output.
#pragma once

// Formats as wvsprintfA does, cut to 255 characters, and sends the text to the
// debugger output in one piece.
void TraceMessage(const char* format, ...);

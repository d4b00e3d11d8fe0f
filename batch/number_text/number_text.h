// Numbers as text: read correctly rounded (decimal_reader.h), written in the
// shortest form that reads back to the same double.
#pragma once

#include <string>
#include <string_view>

#include "batch/number_text/decimal_reader.h"

// A whole field as a number; blanks around it are allowed.
NumberRead ReadNumber(std::string_view text, double* out);

// The longest shortest form: sign, 17 digits, point, exponent.
constexpr int kShortestMax = 32;
// Writes x at `at` (room for kShortestMax) and returns the end.
char* WriteShortest(char* at, double x);
void AppendShortest(std::string& out, double x);

// Blanks: spaces and tabs (and a CR at the end), around a field.
std::string_view TrimBlanks(std::string_view text);

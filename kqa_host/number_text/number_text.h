// Numbers as text: read correctly rounded (decimal_reader.h), written in the
// shortest form that reads back to the same double.
#pragma once

#include <string>
#include <string_view>

#include "kqa_host/number_text/decimal_reader.h"

// A whole field as a number; blanks around it are allowed.
NumberRead ReadNumber(std::string_view text, double* out);
NumberRead ReadNumber(std::string_view text, double* out, ShortDecimal* form);
bool ParseNumber(std::string_view text, double* out);  // ReadNumber gave a number

// The longest shortest form: sign, 17 digits, point, exponent.
constexpr int kShortestMax = 32;
// Writes x at `at` (room for kShortestMax) and returns the end.
char* WriteShortest(char* at, double x);
void AppendShortest(std::string& out, double x);
// The same text as WriteShortest(at, x) for the x that ReadNumber gave with
// form, from the form's digits where they are known (fixed notation unless
// the scientific one is shorter) without searching for them.
char* WriteShortestRead(char* at, double x, const ShortDecimal& form);

std::string_view TrimBlanks(std::string_view text);

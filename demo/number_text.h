// Numbers as text: parsing with the standard library's character conversions,
// writing in the shortest form that reads back to the same double.
#pragma once

#include <string>
#include <string_view>

// A whole field as a number; blanks around it and a leading '+' are allowed.
bool ParseNumber(std::string_view text, double* out);

void AppendShortest(std::string& out, double x);

std::string_view TrimBlanks(std::string_view text);

// Writes the names that Calc shows for LinExpT50, taken from the module's
// registration table, so that the extension carries the names that Excel
// shows and no copy of them: as a C++ header for the add-in, and as JSON,
// with the wizard's own help texts, for the test that reads them back from
// Calc.
//   registration_texts OUTPUT.h OUTPUT.json
#include <stdio.h>

#include <string>

#include "addin/function_table.h"
#include "calc_extension/wizard_texts.h"

namespace {

// A table text without its placeholder byte.
const char* TableText(RegisterColumn column) { return FunctionTable[0].texts[column] + 1; }

// A C or JSON string literal of an ASCII text.
std::string Literal(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

bool WriteFile(const char* path, const std::string& text) {
  FILE* out = fopen(path, "w");
  if (!out) {
    perror(path);
    return false;
  }
  const bool written = fwrite(text.data(), 1, text.size(), out) == text.size();
  if (fclose(out) != 0 || !written) {
    perror(path);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: registration_texts OUTPUT.h OUTPUT.json\n");
    return 2;
  }
  // The argument text names the arguments, separated by commas.
  const std::string names = TableText(kColumnArgumentText);
  const size_t comma = names.find(',');
  if (comma == std::string::npos || names.find(',', comma + 1) != std::string::npos) {
    fprintf(stderr, "registration_texts: the argument text '%s' does not name two arguments\n",
            names.c_str());
    return 1;
  }
  const std::string name = Literal(TableText(kColumnFunctionText));
  const std::string first = Literal(names.substr(0, comma));
  const std::string second = Literal(names.substr(comma + 1));
  return WriteFile(argv[1],
                   "// Written by registration_texts from addin/function_table.cpp.\n"
                   "#pragma once\n\n"
                   "inline constexpr char kFunctionName[] = " + name + ";\n"
                   "inline constexpr const char* kArgumentNames[] = {" + first + ", " + second + "};\n") &&
                 WriteFile(argv[2], "{\"name\": " + name + ", \"help\": " +
                                        Literal(kWizardFunctionHelp) + ", \"arguments\": [" + first +
                                        ", " + second + "], \"argument_help\": [" +
                                        Literal(kWizardArgumentHelp[0]) + ", " +
                                        Literal(kWizardArgumentHelp[1]) + "]}\n")
             ? 0
             : 1;
}

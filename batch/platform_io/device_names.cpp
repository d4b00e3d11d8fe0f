/*
 * Tells from the text of a path alone, without asking the system, whether it names a device. The
 * path is cut down step by step to the stem of its last part, and that stem is compared with the
 * reserved names, letter case ignored.
 */
#include "batch/platform_io/device_names.h"

#include "common/letter_case.h"

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (SmallLetterOf(static_cast<unsigned char>(a[i])) != SmallLetterOf(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

bool IsWindowsDeviceName(std::string_view path) {
  if (path.substr(0, 4) == "\\\\.\\" || path.substr(0, 4) == "//./") return true;  // the device namespace
  const size_t slash = path.find_last_of("\\/");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.size() >= 2 && name[1] == ':') name.remove_prefix(2);  // a drive
  // The drive had to go first, or this cut at ':' would leave only its letter: "C:Nul .tar.gz"
  // becomes "Nul .tar.gz", then "Nul ", and without the blank "Nul", which matches.
  name = name.substr(0, name.find_first_of(".:"));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  for (const char* device : {"con", "prn", "aux", "nul", "conin$", "conout$", "clock$"})
    if (SameIgnoringCase(name, device)) return true;
  if (name.size() == 4 && (SameIgnoringCase(name.substr(0, 3), "com") || SameIgnoringCase(name.substr(0, 3), "lpt")))
    return name[3] >= '0' && name[3] <= '9';
  // com and lpt with a superscript digit (UTF-8 of U+00B9, U+00B2, U+00B3)
  if (name.size() == 5 && (SameIgnoringCase(name.substr(0, 3), "com") || SameIgnoringCase(name.substr(0, 3), "lpt")))
    return name[3] == '\xC2' && (name[4] == '\xB9' || name[4] == '\xB2' || name[4] == '\xB3');
  return false;
}

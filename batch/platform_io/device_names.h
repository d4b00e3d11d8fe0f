// Windows opens the reserved device names (con, aux, nul, com1, ...) in any
// directory and with any extension; reading one hangs or reads nothing.
#pragma once

#include <string_view>

bool IsWindowsDeviceName(std::string_view path);

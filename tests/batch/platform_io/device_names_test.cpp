/*
 * Checks IsWindowsDeviceName against spellings that must count as devices and near misses that
 * must not.
 */
#include <gtest/gtest.h>

#include "batch/platform_io/device_names.h"

namespace {

TEST(DeviceNames, ReservedNamesInAnyDirectoryWithAnyExtension) {
  for (const char* device : {"aux", "AUX", "nul", "con", "prn", "com1", "COM9", "lpt1", "lpt0", "nul.txt",
                             "aux.csv.bak", "C:\\data\\com1", "dir/nul", "c:aux", "nul ", "nul:", "conin$",
                             "CONOUT$", "\\\\.\\PhysicalDrive0", "com\xc2\xb9"})
    EXPECT_TRUE(IsWindowsDeviceName(device)) << device;
  // Near misses: a digit too many (com10), none (lpt), or a device name used just as a directory.
  for (const char* file : {"aux1", "com10", "auxiliary.csv", "rows.csv", "nulls", "con_data", "C:\\aux\\rows.csv",
                           "lpt", "\\\\?\\C:\\rows.csv", "caf\xc3\xa9.csv"})
    EXPECT_FALSE(IsWindowsDeviceName(file)) << file;
}

}  // namespace

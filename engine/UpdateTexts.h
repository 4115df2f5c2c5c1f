#pragma once

// The update's status texts, in Windows-1255 as the windows expect them.

// "Locating the installation of the Skorel system..."
constexpr const char kLocateText[] =
    "\xee\xe0\xfa\xf8 \xe4\xfa\xf7\xf0\xe4 \xf9\xec \xee\xf2\xf8\xeb\xfa \xf1\xf7\xe5\xf8\xec...";

// "Copying system file N..."
#define COPYING_SYSTEM_FILE "\xee\xf2\xfa\xe9\xf7 \xf7\xe5\xe1\xf5 \xee\xf2\xf8\xeb\xfa "
constexpr const char kCopyingSystemFile1[] = COPYING_SYSTEM_FILE "1...";
constexpr const char kCopyingSystemFile2[] = COPYING_SYSTEM_FILE "2...";
constexpr const char kCopyingSystemFile3[] = COPYING_SYSTEM_FILE "3...";
constexpr const char kCopyingSystemFile4[] = COPYING_SYSTEM_FILE "4...";
constexpr const char kCopyingSystemFile5[] = COPYING_SYSTEM_FILE "5...";
constexpr const char kCopyingSystemFile6[] = COPYING_SYSTEM_FILE "6...";
#undef COPYING_SYSTEM_FILE

// "Copying the report server file..."
constexpr const char kCopyingReportServer[] =
    "\xee\xf2\xfa\xe9\xf7 \xf7\xe5\xe1\xf5 \xf9\xf8\xfa \xe3\xe5\xe7\xe5\xfa...";

// "Copying the launch file..."
constexpr const char kCopyingLauncher[] =
    "\xee\xf2\xfa\xe9\xf7 \xf7\xe5\xe1\xf5 \xe4\xf4\xf2\xec\xe4...";

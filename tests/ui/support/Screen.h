#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// What the X server shows: the whole virtual desktop, in screen coordinates.
namespace screen {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // row by row, three bytes a pixel

    bool operator==(const Picture& other) const {
        return width == other.width && height == other.height && rgb == other.rgb;
    }
    bool operator!=(const Picture& other) const { return !(*this == other); }
};

Picture Capture();
Picture Crop(const Picture& picture, const RECT& area);
// Capture and crop in one.
Picture CaptureArea(const RECT& area);
// The screen rectangle of a window's client area.
RECT ClientArea(HWND window);
// Counts pixels darker than mid-grey: the ink of black or window-text lettering.
int DarkPixels(const Picture& picture);

// Keeps a screenshot of the whole desktop as NAME.png in the run's screenshot folder
// (WINDOW_TEST_SHOTS), for a person to look at.
void KeepScreenshot(const std::string& name);
// Keeps the picture as NAME.ppm there, for comparing runs byte by byte.
void KeepPicture(const std::string& name, const Picture& picture);

}  // namespace screen

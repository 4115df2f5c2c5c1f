/*
 * Gets pictures of the desktop by running import on the Unix side and reading the file it writes
 * on drive h. Capture takes the whole root window, so a pixel's place in the picture is its screen
 * coordinate, and Crop can cut out a window by its screen rectangle. The two Keep functions write
 * into the folder that WINDOW_TEST_SHOTS names and fail the test when there is none.
 * KeepScreenshot takes a new picture, while KeepPicture stores the one it is given.
 */
#include "tests/ui/support/Screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tests/support/UnixCommand.h"

namespace screen {
namespace {

std::string ShotFolder() {
    const char* folder = std::getenv("WINDOW_TEST_SHOTS");
    return folder ? folder : "";
}

// Reads the binary portable pixmap that import writes: "P6", width, height, 255, pixels.
Picture ReadPixmap(const std::string& path) {
    Picture picture;
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return picture;
    int maximum = 0;
    // fgetc takes the single whitespace byte that ends the header; left unread, it would shift all
    // colour values by one byte.
    if (std::fscanf(in, "P6 %d %d %d", &picture.width, &picture.height, &maximum) == 3 &&
        maximum == 255 && std::fgetc(in) != EOF) {
        picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
        // A file cut short gives an empty picture, not one with black rows at its end.
        if (std::fread(picture.rgb.data(), 1, picture.rgb.size(), in) != picture.rgb.size())
            picture = Picture();
    }
    std::fclose(in);
    return picture;
}

void WritePixmap(const std::wstring& path, const Picture& picture) {
    // Binary mode matters: in text mode each pixel byte of value 10 would be written as two bytes.
    FILE* out = _wfopen(path.c_str(), L"wb");
    ASSERT_TRUE(out) << "cannot write a picture into " << ShotFolder();
    std::fprintf(out, "P6\n%d %d\n255\n", picture.width, picture.height);
    std::fwrite(picture.rgb.data(), 1, picture.rgb.size(), out);
    std::fclose(out);
}

}  // namespace

Picture Capture() {
    CreateDirectoryA("h:\\screen", nullptr);
    const std::string file = "h:\\screen\\capture.ppm";
    // Without this, a failed import would leave the previous picture to be read as the new one.
    DeleteFileA(file.c_str());
    unixcommand::Run("import -window root -depth 8 " +
                     unixcommand::Quoted(unixcommand::UnixPathOf(file)));
    Picture picture = ReadPixmap(file);
    EXPECT_GT(picture.width, 0) << "no screenshot";
    return picture;
}

Picture Crop(const Picture& picture, const RECT& area) {
    Picture part;
    // The area is cut to the picture first: left -5, top 10, right 20, bottom 30 in a picture of
    // 100 by 100 gives 20 by 20 pixels from 0, 10. An area wholly outside gives an empty picture.
    const LONG left = std::max<LONG>(area.left, 0), top = std::max<LONG>(area.top, 0);
    const LONG right = std::min<LONG>(area.right, picture.width);
    const LONG bottom = std::min<LONG>(area.bottom, picture.height);
    if (right <= left || bottom <= top) return part;
    part.width = right - left;
    part.height = bottom - top;
    for (LONG y = top; y < bottom; ++y) {
        // Three bytes a pixel: in a picture 100 wide, row 2 from left 3 starts at byte (200 + 3) *
        // 3 = 609.
        const auto row = picture.rgb.begin() + (static_cast<size_t>(y) * picture.width + left) * 3;
        part.rgb.insert(part.rgb.end(), row, row + part.width * 3);
    }
    return part;
}

Picture CaptureArea(const RECT& area) { return Crop(Capture(), area); }

RECT ClientArea(HWND window) {
    RECT area;
    GetClientRect(window, &area);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
    return area;
}

int DarkPixels(const Picture& picture) {
    int dark = 0;
    for (size_t i = 0; i + 2 < picture.rgb.size(); i += 3)
        if (picture.rgb[i] + picture.rgb[i + 1] + picture.rgb[i + 2] < 3 * 128) ++dark;
    return dark;
}

void KeepScreenshot(const std::string& name) {
    ASSERT_FALSE(ShotFolder().empty()) << "WINDOW_TEST_SHOTS is not set";
    unixcommand::Run("mkdir -p " + unixcommand::Quoted(ShotFolder()) + " && import -window root " +
                     unixcommand::Quoted(ShotFolder() + "/" + name + ".png"));
}

void KeepPicture(const std::string& name, const Picture& picture) {
    ASSERT_FALSE(ShotFolder().empty()) << "WINDOW_TEST_SHOTS is not set";
    unixcommand::Run("mkdir -p " + unixcommand::Quoted(ShotFolder()));
    const std::wstring folder = unixcommand::WindowsPathOf(ShotFolder());
    ASSERT_FALSE(folder.empty());
    // The name is widened byte by byte, which is right only for ASCII names.
    WritePixmap(folder + L"\\" + std::wstring(name.begin(), name.end()) + L".ppm", picture);
}

}  // namespace screen

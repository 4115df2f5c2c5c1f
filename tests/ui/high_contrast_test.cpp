// High contrast: while the user has the system's high-contrast mode on, the windows' texts and
// logos take the system's colours, read here from the screen; without it every pixel is as the
// windows are designed. Wine cannot turn the mode on (it refuses SPI_SETHIGHCONTRAST and its
// SPI_GETHIGHCONTRAST always says off), so these tests run the program's test build, which
// takes the mode from the registry (tests/fixtures/high_contrast_from_registry.cpp). The
// HighContrast suite runs in sessions whose system colours are a black and a white
// high-contrast scheme (tests/ui/schemes), at 96 and 144 DPI.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "resources/ControlIds.h"
#include "tests/ui/support/HeldSource.h"
#include "tests/ui/support/Keyboard.h"
#include "tests/ui/support/Screen.h"
#include "tests/ui/support/UpdateScene.h"
#include "tests/ui/support/WindowTest.h"

namespace {

const wchar_t kHighContrastKey[] = L"Control Panel\\Accessibility\\HighContrast";

// The mode as the test build reads it, on or off for as long as this lives; then not set.
class HighContrastMode {
public:
    explicit HighContrastMode(bool on) { Set(on); }
    ~HighContrastMode() {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kHighContrastKey, 0, KEY_SET_VALUE, &key) ==
            ERROR_SUCCESS) {
            RegDeleteValueW(key, L"Flags");
            RegCloseKey(key);
        }
    }
    HighContrastMode(const HighContrastMode&) = delete;
    HighContrastMode& operator=(const HighContrastMode&) = delete;

    // HCF_HIGHCONTRASTON and the flags Windows keeps beside it, as a decimal text.
    static void Set(bool on) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kHighContrastKey, 0, nullptr, 0, KEY_SET_VALUE,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const wchar_t* flags = on ? L"127" : L"126";
        RegSetValueExW(key, L"Flags", 0, REG_SZ, reinterpret_cast<const BYTE*>(flags),
                       static_cast<DWORD>((wcslen(flags) + 1) * sizeof *flags));
        RegCloseKey(key);
    }
};

// As Windows tells every top-level window when the setting changes.
void TellTheSettingChanged(DWORD process) {
    for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        DWORD_PTR answer = 0;
        if (owner == process)
            SendMessageTimeoutW(window, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0, SMTO_ABORTIFHUNG,
                                5000, &answer);
    }
}

DWORD ProcessOf(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

COLORREF ColorAt(const screen::Picture& picture, size_t pixel) {
    const std::uint8_t* rgb = &picture.rgb[3 * pixel];
    return RGB(rgb[0], rgb[1], rgb[2]);
}

// The relative luminance of a colour, and the contrast ratio of two, as WCAG 2 defines them.
double Luminance(COLORREF color) {
    auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(GetRValue(color)) + 0.7152 * linear(GetGValue(color)) +
           0.0722 * linear(GetBValue(color));
}

double ContrastRatio(COLORREF a, COLORREF b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A text as the screen shows it: the colour most of its rectangle has (what it is drawn on),
// and of the colours its letters have, the one that stands out most from that, with the
// contrast between the two and how many pixels of it there are.
struct TextOnScreen {
    COLORREF background = 0;
    COLORREF text = 0;
    double contrast = 1;
    int textPixels = 0;
};

TextOnScreen ReadText(const screen::Picture& picture) {
    std::map<COLORREF, int> counts;
    for (size_t pixel = 0; pixel < picture.rgb.size() / 3; ++pixel)
        ++counts[ColorAt(picture, pixel)];
    TextOnScreen read;
    int most = 0;
    for (const auto& [color, count] : counts)
        if (count > most) {
            most = count;
            read.background = color;
        }
    // A colour of a few pixels only is an edge smoothed between the two, not the letters'.
    constexpr int kFewest = 10;
    for (const auto& [color, count] : counts) {
        const double contrast = ContrastRatio(color, read.background);
        if (count >= kFewest && contrast > read.contrast) {
            read.text = color;
            read.contrast = contrast;
            read.textPixels = count;
        }
    }
    return read;
}

screen::Picture PictureOf(HWND window) {
    RECT place;
    GetWindowRect(window, &place);
    return screen::CaptureArea(place);
}

// The window's text once it is on screen: Wine hands what was painted to the X server a little
// later, later still on a loaded machine. What shows after 5 s is what there is.
TextOnScreen ReadTextOnceShown(HWND window) {
    TextOnScreen read;
    WaitUntil(
        [&] {
            read = ReadText(PictureOf(window));
            return read.textPixels > 20;
        },
        5000);
    return read;
}

int PixelsOf(const screen::Picture& picture, COLORREF color) {
    int pixels = 0;
    for (size_t pixel = 0; pixel < picture.rgb.size() / 3; ++pixel)
        pixels += ColorAt(picture, pixel) == color;
    return pixels;
}

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// The usual floor for body text.
constexpr double kLeastContrast = 4.5;

void ExpectReadable(const TextOnScreen& read, const char* what) {
    std::printf("%s at %d DPI: text %06lx on %06lx, contrast %.2f : 1 (%d pixels)\n", what,
                ScreenDpi(), read.text, read.background, read.contrast, read.textPixels);
    EXPECT_GE(read.contrast, kLeastContrast) << what;
    EXPECT_GT(read.textPixels, 20) << what << ": no text on screen";
}

class HighContrast : public WindowTest {
protected:
    void StartInHighContrast() {
        mode_ = std::make_unique<HighContrastMode>(true);
        StartProgram(RunningUpdate::Token::Own, HIGH_CONTRAST_PROGRAM);
    }
    std::unique_ptr<HighContrastMode> mode_;
};

// The first copy stands still while the screen is read: the step text on the button face in
// the button text's colour, and the logo's lettering too, outlined in the highlight's.
TEST_F(HighContrast, StepTextAndLogoStandOutOnTheButtonFace) {
    scene::InstallProduct();
    scene::PlaceUpdateFiles(256 * 1024);
    HeldSource first(std::string(scene::kUpdateFolder) + "\\hh",
                     std::string(scene::kInstallation) + "\\hh", 256 * 1024);
    ASSERT_NO_FATAL_FAILURE(StartInHighContrast());
    ASSERT_TRUE(main_);
    keyboard::Press(main_, "Return");
    ASSERT_TRUE(WaitUntil([&] { return first.CopyBegan(); }, 15000)) << "the copy never began";
    HWND status = program_->WaitForShown(kStatusClass);
    ASSERT_TRUE(status);

    const TextOnScreen step = ReadTextOnceShown(Item(status, IDC_STATUS_STAT));
    ExpectReadable(step, "step text");
    EXPECT_EQ(step.background, GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(step.text, GetSysColor(COLOR_BTNTEXT));

    // The white copy's 898 pixels at 96 DPI, as many as the scale's square gives at another.
    const screen::Picture logo = PictureOf(Item(status, IDC_STATUS_SKORELSYSTEM));
    const double lettering = 898.0 * ScreenDpi() * ScreenDpi() / (96 * 96);
    EXPECT_NEAR(PixelsOf(logo, GetSysColor(COLOR_BTNTEXT)), lettering, lettering * 0.15);
    EXPECT_GT(PixelsOf(logo, GetSysColor(COLOR_HIGHLIGHT)), 0) << "no outline";
    EXPECT_GE(ContrastRatio(GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNFACE)),
              kLeastContrast);
    screen::KeepScreenshot("status");

    first.Release();
    HWND dialog = ActiveWindowOfClass(kCompletionClass);
    ASSERT_TRUE(dialog);
    keyboard::Press(dialog, "Escape");
    EXPECT_TRUE(program_->WaitForHidden(kCompletionClass));
}

// The steps the user must carry out: the window text's colour on the window's.
TEST_F(HighContrast, MemoTextStandsOutOnTheWindowColour) {
    scene::InstallProduct();
    ASSERT_NO_FATAL_FAILURE(StartInHighContrast());
    ASSERT_TRUE(main_);
    HWND dialog = InstallUntil(kCompletionClass);
    ASSERT_TRUE(dialog);

    const TextOnScreen memo = ReadTextOnceShown(Item(dialog, IDC_OK_MEMO1));
    ExpectReadable(memo, "memo text");
    EXPECT_EQ(memo.background, GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(memo.text, GetSysColor(COLOR_WINDOWTEXT));
    screen::KeepScreenshot("completion");

    keyboard::Press(dialog, "Escape");
    EXPECT_TRUE(program_->WaitForHidden(kCompletionClass));
}

using HighContrastSwitch = WindowTest;

const COLORREF kSilver = RGB(192, 192, 192);

// Turned on while the completion dialog is up, the memo takes the window colour at once; turned
// off again, every pixel of the dialog is as it was before.
TEST_F(HighContrastSwitch, RepaintsInTheSystemColoursAndBackEveryPixelAsItWas) {
    scene::InstallProduct();
    HighContrastMode mode(false);
    StartProgram(RunningUpdate::Token::Own, HIGH_CONTRAST_PROGRAM);
    ASSERT_TRUE(main_);
    HWND dialog = InstallUntil(kCompletionClass);
    ASSERT_TRUE(dialog);
    HWND memo = Item(dialog, IDC_OK_MEMO1);
    ASSERT_NE(GetSysColor(COLOR_WINDOW), kSilver) << "the scheme would show no change";
    screen::Picture before;
    ASSERT_TRUE(WaitUntil(
        [&] {
            before = screen::CaptureArea(screen::ClientArea(dialog));
            return ReadText(PictureOf(memo)).background == kSilver;
        },
        5000));

    HighContrastMode::Set(true);
    TellTheSettingChanged(ProcessOf(dialog));
    EXPECT_TRUE(WaitUntil(
        [&] { return ReadText(PictureOf(memo)).background == GetSysColor(COLOR_WINDOW); }, 5000))
        << "the memo kept its silver";

    HighContrastMode::Set(false);
    TellTheSettingChanged(ProcessOf(dialog));
    EXPECT_TRUE(
        WaitUntil([&] { return screen::CaptureArea(screen::ClientArea(dialog)) == before; }, 5000))
        << "not every pixel is as it was";

    keyboard::Press(dialog, "Escape");
    EXPECT_TRUE(program_->WaitForHidden(kCompletionClass));
}

// The shipped program asks the system alone: what the registry says is no answer to it, and
// outside input cannot change its colours.
TEST_F(HighContrastSwitch, TheShippedProgramTakesNoModeFromTheRegistry) {
    scene::InstallProduct();
    HighContrastMode mode(true);
    StartProgram();
    ASSERT_TRUE(main_);
    HWND dialog = InstallUntil(kCompletionClass);
    ASSERT_TRUE(dialog);
    HWND memo = Item(dialog, IDC_OK_MEMO1);
    EXPECT_EQ(ReadTextOnceShown(memo).background, kSilver);
    TellTheSettingChanged(ProcessOf(dialog));
    // Told, a program that took the mode would repaint well within the time watched.
    EXPECT_FALSE(WaitUntil([&] { return ReadText(PictureOf(memo)).background != kSilver; }, 2000))
        << "the memo left its silver";
    keyboard::Press(dialog, "Escape");
    EXPECT_TRUE(program_->WaitForHidden(kCompletionClass));
}

}  // namespace

// The Hebrew boxes in the user's message font, here a large one of 24 pixels, as a person with
// low vision sets it: each line of a box's text is a line of that font, its buttons are as tall
// as the font needs, and the box keeps within the work area of its screen, no wider than about
// two thirds of it. In a larger font still, 32 pixels, a long list of the programs that hold a
// file gives way to how many more there are. The fonts are of those heights as the program is
// given them, at 96 DPI and at 144.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "tests/support/ProgramRun.h"
#include "tests/support/TestFiles.h"
#include "tests/ui/ExpectedTexts.h"
#include "tests/ui/support/HeldFile.h"
#include "tests/ui/support/Keyboard.h"
#include "tests/ui/support/Screen.h"
#include "tests/ui/support/UpdateScene.h"
#include "tests/ui/support/WindowTest.h"

namespace {

// The message box shows its text in a static control of this identifier.
constexpr int kMessageBoxText = 0xFFFF;
constexpr int kLargeFont = 24;
constexpr int kLargerFont = 32;
constexpr UINT kEightHolders = 8;
const wchar_t kHolderName[] = L"Skorel stand-in";

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// The user's message font as the system gives it to a program at the screen's DPI.
NONCLIENTMETRICSW MessageMetrics() {
    using ForDpiFunction = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);
    const auto forDpi = reinterpret_cast<ForDpiFunction>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "SystemParametersInfoForDpi")));
    const int dpi = ScreenDpi();
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    if (!forDpi || !forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi))
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return metrics;
}

// The height of a line of the message font, in its Hebrew version, as the box draws it.
int MessageLineHeight() {
    LOGFONTW font = MessageMetrics().lfMessageFont;
    font.lfCharSet = HEBREW_CHARSET;
    HFONT made = CreateFontIndirectW(&font);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, made);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(made);
    return metrics.tmHeight;
}

// The user's message font of the height, for the test's session while this lives (the system
// keeps it in the registry, where every program started meanwhile reads it).
class LargeMessageFont {
public:
    explicit LargeMessageFont(int height) {
        original_.cbSize = sizeof original_;
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof original_, &original_, 0);
        NONCLIENTMETRICSW large = original_;
        large.lfMessageFont.lfHeight = -height;
        set_ = SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof large, &large,
                                     SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
    }
    ~LargeMessageFont() {
        SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof original_, &original_,
                              SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
    }
    LargeMessageFont(const LargeMessageFont&) = delete;
    LargeMessageFont& operator=(const LargeMessageFont&) = delete;
    bool Set() const { return set_; }

private:
    NONCLIENTMETRICSW original_ = {};
    bool set_ = false;
};

// The test's Restart Manager in the prefix's system folder, naming eight holders of any file,
// while this lives; the system's own (Wine's, which names none) is put back afterwards.
class EightHolders {
public:
    EightHolders() {
        char folder[MAX_PATH] = "";
        GetSystemDirectoryA(folder, MAX_PATH);
        dll_ = std::string(folder) + "\\rstrtmgr.dll";
        // Moved aside, not written over: the prefix shares the file with the others made from
        // its template.
        moved_ = MoveFileA(dll_.c_str(), (dll_ + ".own").c_str());
        placed_ = CopyFileA(testfiles::BuildFile(RESTART_MANAGER).c_str(), dll_.c_str(), TRUE);
        SetEnvironmentVariableA("STAND_IN_RESTART_MANAGER", "names8");
    }
    ~EightHolders() {
        SetEnvironmentVariableA("STAND_IN_RESTART_MANAGER", nullptr);
        if (placed_) {
            EXPECT_TRUE(DeleteFileA(dll_.c_str()));
        }
        if (moved_) {
            EXPECT_TRUE(MoveFileA((dll_ + ".own").c_str(), dll_.c_str()));
        }
    }
    EightHolders(const EightHolders&) = delete;
    EightHolders& operator=(const EightHolders&) = delete;
    bool Placed() const { return placed_; }

private:
    std::string dll_;
    bool moved_ = false;
    bool placed_ = false;
};

// A folder whose file "qq" has a path of 199 characters.
std::string DeepFolder() {
    std::string folder = "e:";
    for (int level = 0; folder.size() < 196; ++level) {
        const std::string name = "holders-folder-" + std::to_string(level);
        folder += "\\" + name.substr(0, std::min<size_t>(name.size(), 196 - folder.size() - 1));
    }
    return folder;
}

RECT WorkAreaOf(HWND window) {
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    return monitor.rcWork;
}

// The tallest run of rows with ink in the picture: a line's letters, from the top of the
// tallest to the bottom of the lowest.
int TallestInkRun(const screen::Picture& picture) {
    int tallest = 0, run = 0;
    for (int y = 0; y < picture.height; ++y) {
        bool ink = false;
        for (int x = 0; x < picture.width && !ink; ++x) {
            const std::uint8_t* rgb =
                &picture.rgb[3 * (static_cast<size_t>(y) * picture.width + x)];
            ink = rgb[0] + rgb[1] + rgb[2] < 3 * 128;
        }
        run = ink ? run + 1 : 0;
        tallest = std::max(tallest, run);
    }
    return tallest;
}

std::vector<std::wstring> LinesOf(const std::wstring& text) {
    std::vector<std::wstring> lines;
    for (size_t start = 0;;) {
        const size_t end = text.find(L'\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::wstring::npos) return lines;
        start = end + 1;
    }
}

// The box's text in the message font, line by line, its buttons as tall as a line of it, and
// the box within the work area, at most about two thirds of its width.
void ExpectInTheMessageFont(HWND box, const std::vector<int>& buttons) {
    const int line = MessageLineHeight();
    HWND text = GetDlgItem(box, kMessageBoxText);
    ASSERT_TRUE(text);
    const RECT place = PlaceOf(text);
    const int height = place.bottom - place.top;
    const size_t lines = LinesOf(TextOf(text)).size();
    std::printf("message font line %d px; box text %ld x %d px, %d lines of it (%zu given)\n", line,
                place.right - place.left, height, height / line, lines);
    EXPECT_EQ(height % line, 0) << "not whole lines of the message font";
    EXPECT_GE(height / line, static_cast<int>(lines));
    RECT onScreen;
    GetWindowRect(text, &onScreen);
    // Wine hands a window's drawing to the X server a little after it was painted, later on a
    // loaded machine: the box may be up before its text is on screen.
    int ink = 0;
    WaitUntil([&] { return (ink = TallestInkRun(screen::CaptureArea(onScreen))) > 0; }, 5000);
    EXPECT_LE(ink, line);
    EXPECT_GE(ink, line / 2) << "letters smaller than the message font's";
    for (int id : buttons) {
        const RECT button = PlaceOf(GetDlgItem(box, id));
        EXPECT_GE(button.bottom - button.top, line) << "button " << id;
    }

    const RECT work = WorkAreaOf(box);
    RECT frame;
    GetWindowRect(box, &frame);
    std::printf("box %ld, %ld, %ld x %ld in the work area %ld x %ld\n", frame.left, frame.top,
                frame.right - frame.left, frame.bottom - frame.top, work.right - work.left,
                work.bottom - work.top);
    EXPECT_GE(frame.left, work.left);
    EXPECT_GE(frame.top, work.top);
    EXPECT_LE(frame.right, work.right);
    EXPECT_LE(frame.bottom, work.bottom);
    EXPECT_LE(frame.right - frame.left, (work.right - work.left) * 2 / 3 + 8);
}

class BoxFont : public WindowTest {
protected:
    void TearDown() override {
        WindowTest::TearDown();
        font_.reset();
    }
    void UseMessageFont(int height) {
        font_ = std::make_unique<LargeMessageFont>(height);
        ASSERT_TRUE(font_->Set()) << "the message font cannot be set";
    }
    // Eight programs hold the file of the path given; the update runs to the box that tells,
    // which is returned with its text's lines.
    HWND RunToTheBoxOfEightHolders(const std::string& target, std::vector<std::wstring>& lines) {
        scene::InstallProduct(target.substr(0, target.rfind('\\')));
        testfiles::PlaceFile(target, "older");
        holders_ = std::make_unique<EightHolders>();
        EXPECT_TRUE(holders_->Placed());
        held_ = std::make_unique<HeldFile>(target);
        EXPECT_TRUE(held_->Held());
        StartProgram();
        if (!main_) return nullptr;
        HWND box = InstallUntil(kMessageBoxClass);
        if (!box) return nullptr;
        EXPECT_EQ(TextOf(box), expected::kCopyFailedCaption);
        lines = LinesOf(TextOf(GetDlgItem(box, kMessageBoxText)));
        EXPECT_GE(lines.size(), 2u);
        if (lines.size() < 2) return nullptr;
        EXPECT_EQ(lines[0], expected::kCopyFailedText);
        EXPECT_EQ(lines[1], std::wstring(target.begin(), target.end())) << "not the whole path";
        return box;
    }
    void EndTheProgram() {
        PostMessageW(program_->FindWindowOfClass(L"TApplication"), WM_CLOSE, 0, 0);
        EXPECT_TRUE(program_->WaitForExit());
        held_->LetGo();
    }

    std::unique_ptr<LargeMessageFont> font_;
    std::unique_ptr<EightHolders> holders_;
    std::unique_ptr<HeldFile> held_;
};

// The holders named, and how many more the last line of the list says there are.
struct HoldersShown {
    UINT named = 0;
    UINT more = 0;
};

HoldersShown HoldersIn(const std::vector<std::wstring>& lines) {
    HoldersShown shown;
    for (const std::wstring& line : lines) {
        UINT count = 0;
        if (line.compare(0, wcslen(kHolderName), kHolderName) == 0) ++shown.named;
        if (swscanf(line.c_str(), expected::kMoreHolders, &count) == 1) shown.more = count;
    }
    std::printf("holders named: %u, and %u more\n", shown.named, shown.more);
    return shown;
}

TEST_F(BoxFont, CopyFailureIsInTheMessageFontWithEveryHolderNamed) {
    ASSERT_NO_FATAL_FAILURE(UseMessageFont(kLargeFont));
    std::vector<std::wstring> lines;
    HWND box = RunToTheBoxOfEightHolders(std::string(scene::kInstallation) + "\\qq", lines);
    ASSERT_TRUE(box);
    ExpectInTheMessageFont(box, {IDRETRY, IDCONTINUE, IDCANCEL});
    const HoldersShown shown = HoldersIn(lines);
    EXPECT_EQ(shown.named, kEightHolders);
    EXPECT_EQ(shown.more, 0u);
    screen::KeepScreenshot("copy-failed-large-font");
    EndTheProgram();
}

// Eight programs hold a file of a path of 199 characters: the box names as many as the screen
// has room for, the last line of the list saying how many more.
TEST_F(BoxFont, LongListOfHoldersGivesWayToHowManyMore) {
    ASSERT_NO_FATAL_FAILURE(UseMessageFont(kLargerFont));
    const std::string target = DeepFolder() + "\\qq";
    ASSERT_EQ(target.size(), 199u);
    std::vector<std::wstring> lines;
    HWND box = RunToTheBoxOfEightHolders(target, lines);
    ASSERT_TRUE(box);
    ExpectInTheMessageFont(box, {IDRETRY, IDCONTINUE, IDCANCEL});
    const HoldersShown shown = HoldersIn(lines);
    EXPECT_LT(shown.named, kEightHolders) << "the eight were to take more than the screen";
    EXPECT_EQ(shown.named + shown.more, kEightHolders);
    screen::KeepScreenshot("copy-failed-larger-font-many-holders");
    EndTheProgram();
}

// A box before any window: the command line's.
TEST_F(BoxFont, BadCommandLineBoxIsInTheMessageFont) {
    ASSERT_NO_FATAL_FAILURE(UseMessageFont(kLargeFont));
    const programrun::Result run =
        programrun::Run(testfiles::BuildFile(UPDATE_PROGRAM), "/X", scene::kUpdateFolder, 60000,
                        [&](DWORD process) {
                            HWND box = nullptr;
                            WaitUntil(
                                [&] {
                                    box = WindowOfProcess(process, kMessageBoxClass);
                                    return box && IsWindowVisible(box);
                                },
                                15000);
                            ASSERT_TRUE(box);
                            ExpectInTheMessageFont(box, {IDOK});
                            screen::KeepScreenshot("bad-command-line-large-font");
                            keyboard::Press(box, "Return");
                        });
    EXPECT_EQ(run.exitCode, 4u);
}

}  // namespace

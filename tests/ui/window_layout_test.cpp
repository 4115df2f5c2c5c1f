// Each window as the user meets it: caption, client size, the controls' places, texts and
// classes, and the order Tab follows. Screenshots of every window are kept for a person to look
// at, and pictures of their client areas for comparing the two locales' runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <utility>
#include <vector>

#include "resources/ControlIds.h"
#include "tests/ui/ExpectedTexts.h"
#include "tests/ui/support/Screen.h"
#include "tests/ui/support/UpdateScene.h"
#include "tests/ui/support/WindowTest.h"

namespace {

struct Place {
    int left, top, width, height;
};

struct ControlCase {
    int id;
    const wchar_t* className;
    Place place;
    const wchar_t* text;  // null: not a text of its own (pictures, memo)
    // Labels size themselves to their text and keep their right edge.
    bool sizedToText;
    int fontHeight = 0;  // of a label's MS Sans Serif
};

// The display scale of the test's Wine prefix, which the program under test shares.
int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// MS Sans Serif of the height, in the Hebrew character set the program draws its texts in.
HFONT SansSerif(int fontHeight) {
    return CreateFontW(fontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, HEBREW_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");
}

// The size a text takes in MS Sans Serif of the height (its line height for an empty text).
SIZE TextSizeIn(int fontHeight, const std::wstring& text) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = SansSerif(fontHeight);
    HGDIOBJ previous = SelectObject(dc, font);
    RECT needed = {0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed,
              DT_CALCRECT | DT_RTLREADING | DT_RIGHT | DT_EXPANDTABS);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    DeleteObject(font);
    DeleteDC(dc);
    if (text.empty()) return {0, metrics.tmHeight};
    return {needed.right - needed.left, needed.bottom - needed.top};
}

// The completion dialog's font: 8 points at the screen's resolution.
int DefaultFontHeight(int dpi) { return -MulDiv(8, dpi, 72); }

// The width of Hebrew and Latin letters in MS Sans Serif of the height.
int SampleWidth(int fontHeight) {
    static const wchar_t sample[] =
        L"\x5D0\x5D1\x5D2\x5D3\x5D4\x5D5\x5D6\x5D7\x5D8\x5D9\x5DB\x5DC\x5DE"
        L"\x5E0\x5E1\x5E2\x5E4\x5E6\x5E7\x5E8\x5E9\x5EA ENTER 1.7.8";
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = SansSerif(fontHeight);
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE size = {0, 0};
    GetTextExtentPoint32W(dc, sample, static_cast<int>(std::size(sample) - 1), &size);
    SelectObject(dc, previous);
    DeleteObject(font);
    DeleteDC(dc);
    return size.cx;
}

// A designed length as the window lays it out: by the DPI, or for the dialog that scales to
// its font by the font's text height against the designed 13 (which already follows the DPI),
// or by its width where it grows wider than tall, so that lines laid out for the design fit.
int Scaled(int designed, int dpi, bool byFont) {
    if (byFont) {
        const int textHeight = TextSizeIn(DefaultFontHeight(dpi), L"").cy;
        const int width = SampleWidth(DefaultFontHeight(dpi)), designWidth = SampleWidth(-11);
        if (width * 13 > textHeight * designWidth) return MulDiv(designed, width, designWidth);
        if (textHeight != MulDiv(13, dpi, 96)) return MulDiv(designed, textHeight, 13);
    }
    return MulDiv(designed, dpi, 96);
}

// The white lettering in a picture: how many pixels, and the rectangle they lie in.
struct Lettering {
    int pixels = 0;
    RECT box = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
};

Lettering WhiteLettering(const screen::Picture& picture) {
    Lettering found;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* rgb = &picture.rgb[3 * (y * picture.width + x)];
            if (rgb[0] != 255 || rgb[1] != 255 || rgb[2] != 255) continue;
            ++found.pixels;
            found.box = {std::min<LONG>(found.box.left, x), std::min<LONG>(found.box.top, y),
                         std::max<LONG>(found.box.right, x), std::max<LONG>(found.box.bottom, y)};
        }
    }
    return found;
}

// The word mark at 96 DPI: 898 pixels from x 10 to 135 and y 4 to 35 of its picture.
constexpr int kLetteringPixels = 898;
constexpr RECT kLetteringBox = {10, 4, 135, 35};

// The white copy of the logo drawn at the window's scale: as many pixels as the scale's square
// gives, where the scaled word mark lies (not stretched from the 96-DPI picture's corner).
void ExpectLogoAtScale(HWND image, int dpi) {
    const Lettering lettering = WhiteLettering(screen::CaptureArea(screen::ClientArea(image)));
    const double expected = kLetteringPixels * dpi * dpi / (96.0 * 96.0);
    EXPECT_NEAR(lettering.pixels, expected, expected * 0.15) << "white pixels of the logo";
    EXPECT_NEAR(lettering.box.left, MulDiv(kLetteringBox.left, dpi, 96), 2);
    EXPECT_NEAR(lettering.box.top, MulDiv(kLetteringBox.top, dpi, 96), 2);
    EXPECT_NEAR(lettering.box.right, MulDiv(kLetteringBox.right, dpi, 96), 2);
    EXPECT_NEAR(lettering.box.bottom, MulDiv(kLetteringBox.bottom, dpi, 96), 2);
}

// How far the program must run for the window to be on screen.
enum class Scene { Started, NoInstallationFound, InstallationFound };

struct WindowCase {
    const char* name;
    const wchar_t* className;
    Scene scene;
    const wchar_t* caption;
    int clientWidth, clientHeight;
    std::vector<ControlCase> controls;
    std::vector<int> tabOrder;
    bool scalesToFont = false;
};

const WindowCase kWindows[] = {
    {"main",
     kMainClass,
     Scene::Started,
     expected::kMainCaption,
     338,
     108,
     {
         {IDC_MAIN_SKORELSYSTEM2, L"TImage", {10, 26, 145, 49}, nullptr, false},
         {IDC_MAIN_SKORELSYSTEM, L"TImage", {8, 24, 145, 49}, nullptr, false},
         {IDC_MAIN_BITBTN1, L"TBitBtn", {224, 16, 83, 25}, expected::kInstall, false},
         {IDC_MAIN_BUTTON2, L"TButton", {224, 56, 83, 25}, expected::kMainCancel, false},
     },
     {IDC_MAIN_BITBTN1, IDC_MAIN_BUTTON2}},
    {"status",
     kStatusClass,
     Scene::NoInstallationFound,
     expected::kStatusCaption,
     447,
     94,
     {
         {IDC_STATUS_SKORELSYSTEM2, L"TImage", {10, 26, 145, 49}, nullptr, false},
         {IDC_STATUS_SKORELSYSTEM, L"TImage", {8, 24, 145, 49}, nullptr, false},
         {IDC_STATUS_STAT, L"TLabel", {200, 32, 224, 24}, expected::kLocateText, true, -19},
     },
     {}},
    {"folder-entry",
     kFolderClass,
     Scene::NoInstallationFound,
     expected::kFolderCaption,
     348,
     123,
     {
         {IDC_GETDIR_LABEL1, L"TLabel", {96, 8, 199, 13}, expected::kFolderPrompt, true, -11},
         {IDC_GETDIR_EDIT1, L"TEdit", {24, 40, 273, 21}, L"", false},
         {IDC_GETDIR_BITBTN1, L"TBitBtn", {144, 80, 75, 25}, expected::kClose, false},
     },
     {IDC_GETDIR_EDIT1, IDC_GETDIR_BITBTN1}},
    {"completion",
     kCompletionClass,
     Scene::InstallationFound,
     expected::kCompletionCaption,
     337,
     269,
     {
         {IDC_OK_BEVEL1, L"TBevel", {8, 8, 321, 209}, nullptr, false},
         {IDC_OK_OKBTN, L"TButton", {175, 228, 75, 25}, expected::kOk, false},
         {IDC_OK_CANCELBTN, L"TButton", {87, 228, 75, 25}, expected::kCancel, false},
         {IDC_OK_MEMO1, L"TMemo", {16, 24, 305, 177}, nullptr, false},
     },
     {IDC_OK_OKBTN, IDC_OK_CANCELBTN, IDC_OK_MEMO1},
     true},
};

// Blacks out the part of a picture of the screen's area that lies within the rectangle.
void LeaveOut(screen::Picture& picture, const RECT& area, const RECT& part) {
    for (LONG y = std::max(part.top, area.top); y < std::min(part.bottom, area.bottom); ++y)
        for (LONG x = std::max(part.left, area.left); x < std::min(part.right, area.right); ++x)
            for (int channel = 0; channel < 3; ++channel)
                picture.rgb[((y - area.top) * picture.width + (x - area.left)) * 3 + channel] = 0;
}

class WindowLayout : public WindowTest, public testing::WithParamInterface<WindowCase> {
protected:
    HWND Show(const WindowCase& window) {
        switch (window.scene) {
            case Scene::Started:
                break;
            case Scene::NoInstallationFound:
                InstallUntil(kFolderClass);
                break;
            case Scene::InstallationFound:
                scene::InstallProduct();
                InstallUntil(kCompletionClass);
                break;
        }
        return program_->WaitForShown(window.className);
    }
};

TEST_P(WindowLayout, ShowsItsCaptionSizeAndControls) {
    const WindowCase& window = GetParam();
    StartProgram();
    ASSERT_TRUE(main_);
    HWND form = Show(window);
    ASSERT_TRUE(form);

    // At 96 DPI every pixel is as designed; at another scale each length is the designed one
    // scaled, give or take the pixel that rounding a sum rather than its parts can make.
    const int dpi = ScreenDpi();
    const int slack = dpi == 96 ? 0 : 1;
    auto scaled = [&](int designed) { return Scaled(designed, dpi, window.scalesToFont); };
    RecordProperty("dpi", dpi);
    EXPECT_EQ(TextOf(form), window.caption);
    RECT client;
    GetClientRect(form, &client);
    EXPECT_NEAR(client.right, scaled(window.clientWidth), slack);
    EXPECT_NEAR(client.bottom, scaled(window.clientHeight), slack);
    std::printf("%s at %d DPI: client %ld x %ld\n", window.name, dpi, client.right, client.bottom);

    // A label that sizes itself grows over none of the controls before it (the logos).
    LONG before = 0;
    for (const ControlCase& expected : window.controls) {
        SCOPED_TRACE("control " + std::to_string(expected.id));
        HWND control = Item(form, expected.id);
        if (!control) continue;
        EXPECT_EQ(ClassOf(control), expected.className);
        EXPECT_TRUE(IsWindowVisible(control));
        const RECT place = PlaceOf(control);
        const Place& designed = expected.place;
        EXPECT_NEAR(place.right, scaled(designed.left + designed.width), slack);
        EXPECT_NEAR(place.top, scaled(designed.top), slack);
        std::printf("  control %d: %ld, %ld, %ld x %ld\n", expected.id, place.left, place.top,
                    place.right - place.left, place.bottom - place.top);
        if (!expected.sizedToText) {
            EXPECT_NEAR(place.left, scaled(designed.left), slack);
            EXPECT_NEAR(place.bottom, scaled(designed.top + designed.height), slack);
        } else {
            // As wide and high as its text in its font at the DPI, as far as the room goes:
            // short of the controls before it, by 4 pixels at 96 DPI. A text too long for it
            // ends in an ellipsis on the screen; the control keeps the whole text.
            const SIZE text = TextSizeIn(MulDiv(expected.fontHeight, dpi, 96), TextOf(control));
            const LONG room = before ? place.right - before - scaled(4) : text.cx;
            EXPECT_EQ(place.right - place.left, std::min<LONG>(text.cx, room));
            EXPECT_EQ(place.bottom - place.top, text.cy);
            EXPECT_GT(place.left, before) << "over a control before it";
            if (text.cx > room)
                std::printf("  control %d cut: its text is %ld wide\n", expected.id, text.cx);
        }
        before = std::max(before, place.right);
        if (expected.text) {
            EXPECT_EQ(TextOf(control), expected.text);
        }
        // The status window's logos lie beneath the folder-entry window here.
        if (expected.id == IDC_MAIN_SKORELSYSTEM) ExpectLogoAtScale(control, dpi);
    }
    EXPECT_EQ(TabStops(form), window.tabOrder);

    screen::KeepScreenshot(window.name);
    const RECT area = screen::ClientArea(form);
    screen::Picture picture = screen::CaptureArea(area);
    // The search's line names the folder the walk was in at its last showing, which timing
    // decides: the picture kept to compare the locales leaves it out, as the background.
    if (HWND searched = GetDlgItem(form, IDC_STATUS_SEARCHED)) {
        RECT line;
        GetWindowRect(searched, &line);
        LeaveOut(picture, area, line);
    }
    // The folder-entry window lies over the status window, the caret of its entry field
    // blinking there: whether a picture caught the caret on or off was timing's. What another
    // window covers is no part of this window's picture.
    for (HWND above = GetWindow(form, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV)) {
        if (!IsWindowVisible(above)) continue;
        RECT covered;
        GetWindowRect(above, &covered);
        LeaveOut(picture, area, covered);
    }
    // The entry field's own caret blinks too: its place is left out as well.
    GUITHREADINFO thread = {};
    thread.cbSize = sizeof thread;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(form, nullptr), &thread) && thread.hwndCaret) {
        RECT caret = thread.rcCaret;
        MapWindowPoints(thread.hwndCaret, nullptr, reinterpret_cast<POINT*>(&caret), 2);
        if (caret.left > caret.right) std::swap(caret.left, caret.right);
        LeaveOut(picture, area, caret);
    }
    screen::KeepPicture(std::string(window.name) + "-client", picture);
}

INSTANTIATE_TEST_SUITE_P(EachWindow, WindowLayout, testing::ValuesIn(kWindows),
                         [](const testing::TestParamInfo<WindowCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// WM_DPICHANGED as Windows sends it when a window moves onto a monitor of another scale: the
// new DPI in both halves of wParam, the suggested window rectangle at lParam. Wine never sends
// it, so the test does, with the rectangle written where the program can read it: Wine hands a
// message it does not know on with lParam unchanged, so it is written at that address in the
// program too (and here, for a Wine that copies it across).
bool SendDpiChanged(HWND window, int dpi, const RECT& suggested) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId);
    if (!process) return false;
    // An address free in both processes: one of this process's, high up, that the program
    // can have too. Those it cannot have stay taken here until the end, so each try is new.
    std::vector<void*> tried;
    void* here = nullptr;
    void* there = nullptr;
    while (!there && tried.size() < 64) {
        here =
            VirtualAlloc(nullptr, 0x10000, MEM_COMMIT | MEM_RESERVE | MEM_TOP_DOWN, PAGE_READWRITE);
        if (!here) break;
        tried.push_back(here);
        there = VirtualAllocEx(process, here, 0x10000, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    }
    bool sent = false;
    if (there) {
        *static_cast<RECT*>(here) = suggested;
        SIZE_T written = 0;
        DWORD_PTR answer = 0;
        sent = WriteProcessMemory(process, there, &suggested, sizeof suggested, &written) &&
               SendMessageTimeoutW(window, 0x02E0, MAKEWPARAM(dpi, dpi),
                                   reinterpret_cast<LPARAM>(there), SMTO_NORMAL, 10000, &answer);
    }
    if (there) VirtualFreeEx(process, there, 0, MEM_RELEASE);
    for (void* address : tried) VirtualFree(address, 0, MEM_RELEASE);
    CloseHandle(process);
    return sent;
}

using MonitorScale = WindowTest;

// Moved onto a monitor of 150 % and back: the main window goes where the system suggests and
// lays itself out for each scale, from the same table.
TEST_F(MonitorScale, MainWindowLaysItselfOutAgainForTheNewDpi) {
    StartProgram();
    ASSERT_TRUE(main_);
    const WindowCase& window = kWindows[0];
    for (const int dpi : {144, 96}) {
        SCOPED_TRACE("at " + std::to_string(dpi) + " DPI");
        const RECT suggested = {40, 30, 40 + MulDiv(350, dpi, 96), 30 + MulDiv(140, dpi, 96)};
        ASSERT_TRUE(SendDpiChanged(main_, dpi, suggested));
        RECT frame, client;
        GetWindowRect(main_, &frame);
        GetClientRect(main_, &client);
        EXPECT_EQ(frame.left, suggested.left);
        EXPECT_EQ(frame.top, suggested.top);
        EXPECT_EQ(client.right, MulDiv(window.clientWidth, dpi, 96));
        EXPECT_EQ(client.bottom, MulDiv(window.clientHeight, dpi, 96));
        for (const ControlCase& expected : window.controls) {
            const RECT place = PlaceOf(Item(main_, expected.id));
            const Place& designed = expected.place;
            EXPECT_EQ(place.left, MulDiv(designed.left, dpi, 96)) << expected.id;
            EXPECT_EQ(place.top, MulDiv(designed.top, dpi, 96)) << expected.id;
            EXPECT_EQ(place.right - place.left, MulDiv(designed.width, dpi, 96)) << expected.id;
            EXPECT_EQ(place.bottom - place.top, MulDiv(designed.height, dpi, 96)) << expected.id;
        }
        Sleep(300);  // for the picture: the program paints when it next looks at its queue
        ExpectLogoAtScale(Item(main_, IDC_MAIN_SKORELSYSTEM), dpi);
    }
}

using CompletionDialogText = WindowTest;

TEST_F(CompletionDialogText, MemoHoldsTheThirteenLines) {
    scene::InstallProduct();
    StartProgram();
    HWND dialog = InstallUntil(kCompletionClass);
    ASSERT_TRUE(dialog);
    std::wstring text = TextOf(Item(dialog, IDC_OK_MEMO1));

    std::vector<std::wstring> lines;
    for (size_t start = 0;;) {
        const size_t end = text.find(L"\r\n", start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::wstring::npos) break;
        start = end + 2;
    }
    ASSERT_EQ(lines.size(), std::size(expected::kMemoLines));

    // All thirteen on screen at once: none wider than the memo (so none wraps onto a line of
    // its own) and the thirteen line heights within its height, in the dialog's font.
    const int fontHeight = DefaultFontHeight(ScreenDpi());
    const RECT memo = PlaceOf(Item(dialog, IDC_OK_MEMO1));
    for (const std::wstring& line : lines)
        EXPECT_LE(TextSizeIn(fontHeight, line).cx, memo.right - memo.left - 2) << "wraps";
    EXPECT_LE(13 * TextSizeIn(fontHeight, L"").cy, memo.bottom - memo.top);

    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i + 1));
        if (expected::kMemoLines[i]) {
            EXPECT_EQ(lines[i], expected::kMemoLines[i]);
            continue;
        }
        const std::wstring start = expected::kCodeLineStart;
        ASSERT_EQ(lines[i].size(), start.size() + 4);
        EXPECT_EQ(lines[i].substr(0, start.size()), start);
        for (size_t digit = start.size(); digit < start.size() + 3; ++digit)
            EXPECT_TRUE(iswdigit(lines[i][digit])) << "not a digit at " << digit;
        EXPECT_EQ(lines[i].back(), L' ');
    }
}

}  // namespace

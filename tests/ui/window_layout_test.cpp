// Each window as the user meets it: caption, client size, the controls' places, texts and
// classes, and the order Tab follows. Screenshots of every window are kept for a person to look
// at, and pictures of their client areas for comparing the two locales' runs.
#include <gtest/gtest.h>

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

// The size a text takes in MS Sans Serif of the height, in the Hebrew character set the
// program draws its texts in.
SIZE TextSizeIn(int fontHeight, const std::wstring& text) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontW(fontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, HEBREW_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");
    HGDIOBJ previous = SelectObject(dc, font);
    RECT needed = {0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed,
              DT_CALCRECT | DT_RTLREADING | DT_RIGHT | DT_EXPANDTABS);
    SelectObject(dc, previous);
    DeleteObject(font);
    DeleteDC(dc);
    return {needed.right - needed.left, needed.bottom - needed.top};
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
     {IDC_OK_OKBTN, IDC_OK_CANCELBTN, IDC_OK_MEMO1}},
};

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

    EXPECT_EQ(TextOf(form), window.caption);
    RECT client;
    GetClientRect(form, &client);
    EXPECT_EQ(client.right, window.clientWidth);
    EXPECT_EQ(client.bottom, window.clientHeight);

    for (const ControlCase& expected : window.controls) {
        SCOPED_TRACE("control " + std::to_string(expected.id));
        HWND control = Item(form, expected.id);
        if (!control) continue;
        EXPECT_EQ(ClassOf(control), expected.className);
        EXPECT_TRUE(IsWindowVisible(control));
        const RECT place = PlaceOf(control);
        const Place& designed = expected.place;
        EXPECT_EQ(place.right, designed.left + designed.width);
        EXPECT_EQ(place.top, designed.top);
        if (!expected.sizedToText) {
            EXPECT_EQ(place.left, designed.left);
            EXPECT_EQ(place.bottom, designed.top + designed.height);
        } else {
            // As wide and high as its text in its font, none of it cut off.
            const SIZE text = TextSizeIn(expected.fontHeight, TextOf(control));
            EXPECT_EQ(place.right - place.left, text.cx);
            EXPECT_EQ(place.bottom - place.top, text.cy);
        }
        if (expected.text) {
            EXPECT_EQ(TextOf(control), expected.text);
        }
    }
    EXPECT_EQ(TabStops(form), window.tabOrder);

    screen::KeepScreenshot(window.name);
    screen::KeepPicture(std::string(window.name) + "-client",
                        screen::CaptureArea(screen::ClientArea(form)));
}

INSTANTIATE_TEST_SUITE_P(EachWindow, WindowLayout, testing::ValuesIn(kWindows),
                         [](const testing::TestParamInfo<WindowCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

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

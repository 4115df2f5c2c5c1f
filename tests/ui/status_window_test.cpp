// The status window names each copy step on screen before the step begins. Each source of the
// copies holds the copy that reads it until the test lets it go, so the update stands still
// inside every step while the screen is read.
#include <gtest/gtest.h>

#include <cstdio>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include "resources/ControlIds.h"
#include "tests/support/TestFiles.h"
#include "tests/ui/ExpectedTexts.h"
#include "tests/ui/support/HeldSource.h"
#include "tests/ui/support/Keyboard.h"
#include "tests/ui/support/Screen.h"
#include "tests/ui/support/UpdateScene.h"
#include "tests/ui/support/WindowTest.h"

namespace {

struct HeldStep {
    int step;
    const char* name;  // the file name of the step's source and of its target
    const wchar_t* text;
};

// Step 5 writes c:\mark.ico, the one target that every run shares: it is not held.
const HeldStep kHeldSteps[] = {
    {1, "hh", expected::kCopyingSystemFile1},
    {2, "h", expected::kCopyingSystemFile2},
    {3, "qq", expected::kCopyingSystemFile3},
    {4, "qmx.pif", expected::kCopyingSystemFile4},
    {6, "q", expected::kCopyingSystemFile6},
    {7, "reportd.exe", expected::kCopyingReportServer},
    {8, "skorel.exe", expected::kCopyingLauncher},
};

constexpr size_t kSourceSize = 256 * 1024;
const char kTypedFolder[] = "d:\\held";

using StatusWindow = WindowTest;

TEST_F(StatusWindow, ShowsEachStepsTextBeforeTheStepBegins) {
    scene::PlaceUpdateFiles(kSourceSize);
    scene::SetDesktopFolder();
    testfiles::MakeFolders(kTypedFolder);
    std::vector<std::unique_ptr<HeldSource>> sources;
    for (const HeldStep& held : kHeldSteps) {
        const std::string folder = held.step == 8 ? scene::kDesktop : kTypedFolder;
        sources.push_back(
            std::make_unique<HeldSource>(std::string(scene::kUpdateFolder) + "\\" + held.name,
                                         folder + "\\" + held.name, kSourceSize));
        ASSERT_FALSE(sources.back()->CopyBegan()) << held.name << " is there already";
    }

    StartProgram();
    ASSERT_TRUE(main_);
    HWND folderEntry = InstallUntil(kFolderClass);
    ASSERT_TRUE(folderEntry);
    keyboard::Type(folderEntry, kTypedFolder);
    keyboard::Press(folderEntry, "Tab Return");

    HWND status = program_->FindWindowOfClass(kStatusClass);
    HWND stat = GetDlgItem(status, IDC_STATUS_STAT);
    ASSERT_TRUE(stat);
    screen::Picture previous;
    for (size_t i = 0; i < std::size(kHeldSteps); ++i) {
        const HeldStep& held = kHeldSteps[i];
        SCOPED_TRACE("step " + std::to_string(held.step));
        ASSERT_TRUE(WaitUntil([&] { return sources[i]->CopyBegan(); }, 15000)) << "never began";
        // The update's thread is now inside the copy and paints nothing until it returns.
        EXPECT_EQ(StoredTextOf(stat), held.text);
        const RECT place = PlaceOf(stat);
        EXPECT_EQ(place.right, 424) << "the label keeps its right edge";
        EXPECT_EQ(place.top, 32);
        RECT onScreen;
        GetWindowRect(stat, &onScreen);
        Sleep(200);
        const screen::Picture shown = screen::CaptureArea(onScreen);
        EXPECT_GT(screen::DarkPixels(shown), 20) << "the text is on screen";
        EXPECT_NE(shown, previous) << "the screen shows this step's text, not the last one's";
        screen::KeepPicture("status-step" + std::to_string(held.step), shown);
        if (held.step == 1) screen::KeepScreenshot("status");
        previous = shown;
        sources[i]->Release();
    }
    HWND dialog = ActiveWindowOfClass(kCompletionClass);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(IsWindowVisible(status));
    keyboard::Press(dialog, "Escape");
    EXPECT_TRUE(program_->WaitForHidden(kCompletionClass));
}

// The search's line beneath the status text: the number of folders walked with its word,
// then after a tab the folder.
struct SearchLine {
    unsigned long walked = 0;
    std::wstring counted;  // what the number counts
    std::wstring folder;
};

SearchLine ReadSearchLine(HWND line) {
    const std::wstring text = StoredTextOf(line);
    SearchLine read;
    size_t digits = 0;
    while (digits < text.size() && std::iswdigit(text[digits])) ++digits;
    if (digits == 0) return read;
    read.walked = std::stoul(text.substr(0, digits));
    const size_t tab = text.find(L'\t', digits);
    if (tab == std::wstring::npos) return read;
    if (text[digits] == L' ') read.counted = text.substr(digits + 1, tab - digits - 1);
    read.folder = text.substr(tab + 1);
    return read;
}

bool StartsWith(const std::wstring& text, const std::wstring& start) {
    return text.compare(0, start.size(), start) == 0;
}

using SearchProgress = WindowTest;

// A walk that takes as long as the test looks: the line moves on, names folders of it and
// counts up; then the program is closed, which stops the search.
TEST_F(SearchProgress, NamesTheFolderWalkedAndCountsUpWhileTheSearchRuns) {
    testfiles::MakeEndlessWalk("e:\\walk");
    StartProgram();
    ASSERT_TRUE(main_);
    HWND status = InstallUntil(kStatusClass);
    ASSERT_TRUE(status);
    HWND line = GetDlgItem(status, IDC_STATUS_SEARCHED);
    ASSERT_TRUE(line);
    std::vector<SearchLine> seen;
    for (int i = 0; i < 12; ++i) {
        Sleep(150);
        const SearchLine read = ReadSearchLine(line);
        if (!read.folder.empty() && (seen.empty() || seen.back().folder != read.folder))
            seen.push_back(read);
    }
    // The drives before e: go by first; the walk then holds the search.
    size_t ofTheWalk = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].counted, expected::kFoldersWalked);
        EXPECT_EQ(seen[i].folder.substr(1, 1), L":") << "not a folder: " << seen[i].folder;
        if (StartsWith(seen[i].folder, L"e:\\walk\\")) ++ofTheWalk;
        if (i > 0) {
            EXPECT_GT(seen[i].walked, seen[i - 1].walked) << "the count does not grow";
        }
    }
    EXPECT_GE(ofTheWalk, 3u) << "the line does not move on through the walk";
    // Within the status window's client area, below the status text.
    RECT client;
    GetClientRect(status, &client);
    const RECT place = PlaceOf(line);
    EXPECT_GE(place.top, PlaceOf(GetDlgItem(status, IDC_STATUS_STAT)).bottom);
    EXPECT_LE(place.bottom, client.bottom);
    EXPECT_LE(place.right, client.right);
    screen::KeepScreenshot("status-search");

    PostMessageW(program_->FindWindowOfClass(L"TApplication"), WM_CLOSE, 0, 0);
    EXPECT_TRUE(program_->WaitForExit()) << "the search did not stop";
    testfiles::RemoveTree("e:\\walk");
}

// A run of captures of the screen, about 70 ms each: the line changes every 100 ms. The
// whole window repainted at each change showed half drawn in one to three of 60.
constexpr int kRapidCaptures = 100;

// A walk in a folder of a 38-character name: at every scale the line's text gives the count
// with its word first, and the screen never shows the line, or the window, half drawn. Each of
// a run of rapid captures shows the step text, and the line whole: its count at the right and
// a folder left of it.
TEST_F(SearchProgress, KeepsItsCountBesideALongFolderAndIsNeverSeenHalfDrawn) {
    const std::string walk = "e:\\walk\\Customer Archive Documents Number 1684";
    ASSERT_EQ(walk.size() - walk.rfind('\\') - 1, 38u);
    testfiles::MakeEndlessWalk(walk);
    StartProgram();
    ASSERT_TRUE(main_);
    HWND status = InstallUntil(kStatusClass);
    ASSERT_TRUE(status);
    HWND line = GetDlgItem(status, IDC_STATUS_SEARCHED);
    HWND stat = GetDlgItem(status, IDC_STATUS_STAT);
    ASSERT_TRUE(line && stat);
    const std::wstring inTheWalk(walk.begin(), walk.end());
    ASSERT_TRUE(
        WaitUntil([&] { return StartsWith(ReadSearchLine(line).folder, inTheWalk); }, 15000))
        << "the line never came to the walk: " << StoredTextOf(line);
    const SearchLine read = ReadSearchLine(line);
    EXPECT_GT(read.walked, 0u);
    EXPECT_EQ(read.counted, expected::kFoldersWalked) << StoredTextOf(line);

    RECT text, shown;
    GetWindowRect(stat, &text);
    GetWindowRect(line, &shown);
    const LONG width = shown.right - shown.left;
    const RECT count = {shown.right - width / 5, shown.top, shown.right, shown.bottom};
    const RECT folder = {shown.left, shown.top, shown.left + width / 2, shown.bottom};
    int halfDrawn = 0;
    for (int i = 0; i < kRapidCaptures; ++i) {
        const screen::Picture shot = screen::Capture();
        const int ink[] = {screen::DarkPixels(screen::Crop(shot, text)),
                           screen::DarkPixels(screen::Crop(shot, count)),
                           screen::DarkPixels(screen::Crop(shot, folder))};
        if (ink[0] < 20 || ink[1] < 5 || ink[2] < 5) {
            ++halfDrawn;
            std::printf("capture %d: %d, %d and %d dark pixels in the step text, count, folder\n",
                        i, ink[0], ink[1], ink[2]);
        }
    }
    EXPECT_EQ(halfDrawn, 0) << "of " << kRapidCaptures << " captures";
    EXPECT_TRUE(StartsWith(ReadSearchLine(line).folder, inTheWalk)) << "the walk ended early";
    screen::KeepScreenshot("status-search-long-folder");

    PostMessageW(program_->FindWindowOfClass(L"TApplication"), WM_CLOSE, 0, 0);
    EXPECT_TRUE(program_->WaitForExit()) << "the search did not stop";
    testfiles::RemoveTree("e:\\walk");
}

// A search that finds nothing: the line still holds a folder it showed while the folder entry
// asks, and is gone once the first copy begins. The search walks an endless walk until the
// line has shown a folder of it; then the walk is taken away under it, and the search ends. (A
// walk of a fixed size, a thousand folders, could end before the line's first showing on an
// idle machine: the search is looked at first at once, then after 100 ms.)
TEST_F(SearchProgress, IsGoneOnceTheCopiesBegin) {
    testfiles::MakeEndlessWalk("e:\\walk");
    scene::PlaceUpdateFiles(kSourceSize);
    scene::SetDesktopFolder();
    testfiles::MakeFolders(kTypedFolder);
    HeldSource first(std::string(scene::kUpdateFolder) + "\\hh", std::string(kTypedFolder) + "\\hh",
                     kSourceSize);
    StartProgram();
    ASSERT_TRUE(main_);
    HWND status = InstallUntil(kStatusClass);
    ASSERT_TRUE(status);
    HWND line = GetDlgItem(status, IDC_STATUS_SEARCHED);
    ASSERT_TRUE(line);
    ASSERT_TRUE(
        WaitUntil([&] { return StartsWith(ReadSearchLine(line).folder, L"e:\\walk\\"); }, 15000))
        << "the line never showed the walk: " << StoredTextOf(line);
    testfiles::RemoveTree("e:\\walk");
    HWND folderEntry = ActiveWindowOfClass(kFolderClass);
    ASSERT_TRUE(folderEntry);
    // Where the line was last shown is timing's: still in the walk, or on a later drive (f: to
    // h:) that the search went on to once the walk was gone.
    const SearchLine last = ReadSearchLine(line);
    EXPECT_GT(last.walked, 0u);
    const bool onALaterDrive =
        last.folder.size() >= 2 && last.folder[0] > L'e' && last.folder[1] == L':';
    EXPECT_TRUE(StartsWith(last.folder, L"e:\\walk\\") || onALaterDrive)
        << "no folder: " << StoredTextOf(line);

    keyboard::Type(folderEntry, kTypedFolder);
    keyboard::Press(folderEntry, "Tab Return");
    ASSERT_TRUE(WaitUntil([&] { return first.CopyBegan(); }, 15000)) << "copy 1 never began";
    EXPECT_EQ(StoredTextOf(line), L"") << "the search's line outlives the search";
    // Nothing more to see: the program is closed, which stops the update after this copy.
    PostMessageW(program_->FindWindowOfClass(L"TApplication"), WM_CLOSE, 0, 0);
    first.Release();
    EXPECT_TRUE(program_->WaitForExit());
}

}  // namespace

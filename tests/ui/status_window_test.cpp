// The status window names each copy step on screen before the step begins. Each source of the
// copies holds the copy that reads it until the test lets it go, so the update stands still
// inside every step while the screen is read.
#include <gtest/gtest.h>

#include <memory>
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

}  // namespace

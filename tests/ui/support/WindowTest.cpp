/*
 * Runs a window test against a real update process: brings the files and the recorded install path
 * into a known state, starts the program, drives it by keys and clicks, and ends it again.
 * StartProgram has to come before the helpers that wait, press or click, since they use program_
 * and main_ unchecked.
 */
#include "tests/ui/support/WindowTest.h"

#include "tests/ui/support/InputFocus.h"
#include "tests/ui/support/Keyboard.h"
#include "tests/ui/support/Leftovers.h"
#include "tests/ui/support/UpdateScene.h"

void WindowTest::SetUp() {
    const std::string left = leftovers::Describe();
    // A fatal failure here skips the test's body, but TearDown still runs, with program_ null.
    ASSERT_EQ(left, "") << "an earlier test left these behind";
    scene::PlaceUpdateFiles();
    scene::SetDesktopFolder();
    scene::ForgetInstallPath();
    // A test starts with no product at this path; one that needs it calls scene::InstallProduct
    // afterwards.
    DeleteFileA((std::string(scene::kInstallation) + "\\qmx.exe").c_str());
}

void WindowTest::TearDown() {
    program_.reset();
    // The product's stand-in ends by itself as soon as it has recorded its start.
    const std::string ended = leftovers::EndProcessesNamed("qmx.exe", 10000);
    EXPECT_EQ(ended, "") << "still running at the end of the test";
}

void WindowTest::StartProgram(RunningUpdate::Token token, RunningUpdate::Build build) {
    program_ = std::make_unique<RunningUpdate>(scene::kUpdateFolder, token, build);
    ASSERT_TRUE(program_->Started());
    main_ = ActiveWindowOfClass(kMainClass);
    // This leaves only StartProgram, not the test, so a test has to check main_ itself before it
    // goes on.
    ASSERT_TRUE(main_);
}

HWND WindowTest::ActiveWindowOfClass(const wchar_t* className) {
    HWND window = program_->WaitForShown(className);
    EXPECT_TRUE(window) << "no window of class " << testing::PrintToString(className) << "; "
                        << program_->Describe();
    if (!window) return nullptr;
    EXPECT_TRUE(program_->WaitForActive(window))
        << testing::PrintToString(className) << " shown but not active";
    return window;
}

HWND WindowTest::InstallUntil(const wchar_t* className) {
    keyboard::Press(main_, "Return");
    // The status window comes first; when the product is found at once it may be gone again
    // before it is seen.
    const bool begun = WaitUntil(
        [&] {
            // The zero timeouts leave the polling to WaitUntil, so that both windows are watched
            // for in turn within one time limit.
            return program_->WaitForShown(kStatusClass, 0) || program_->WaitForShown(className, 0);
        },
        15000);
    EXPECT_TRUE(begun) << "Install was pressed but the update did not begin; "
                       << inputfocus::Describe();
    if (!begun) return nullptr;
    return ActiveWindowOfClass(className);
}

void WindowTest::BackToTheMainWindow() {
    const POINT title = TitleBarOf(main_);
    keyboard::ClickAt(title.x, title.y);
    ASSERT_TRUE(program_->WaitForActive(main_))
        << "the main window does not take the focus back; " << inputfocus::Describe();
}

void WindowTest::CloseStatusAndBackToTheMainWindow(HWND status) {
    const POINT box = CloseBoxOf(status);
    keyboard::ClickAt(box.x, box.y);
    // The click on the main window comes after this wait, as a status window still shown could
    // cover the title bar.
    EXPECT_TRUE(program_->WaitForHidden(kStatusClass));
    BackToTheMainWindow();
}

HWND WindowTest::Item(HWND form, int id) const {
    HWND item = GetDlgItem(form, id);
    EXPECT_TRUE(item) << "no control " << id;
    return item;
}

bool WindowTest::HasFocus(HWND form, int id) const {
    // Waits rather than looks once, so focus that arrives a little late still counts; a miss gives
    // false for the caller to judge.
    return program_->WaitForFocus(GetDlgItem(form, id));
}

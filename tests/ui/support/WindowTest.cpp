#include "tests/ui/support/WindowTest.h"

#include "tests/ui/support/Keyboard.h"
#include "tests/ui/support/UpdateScene.h"

void WindowTest::SetUp() {
    scene::PlaceUpdateFiles();
    scene::SetDesktopFolder();
    scene::ForgetInstallPath();
    DeleteFileA((std::string(scene::kInstallation) + "\\qmx.exe").c_str());
}

void WindowTest::StartProgram() {
    program_ = std::make_unique<RunningUpdate>(scene::kUpdateFolder);
    ASSERT_TRUE(program_->Started());
    main_ = ActiveWindowOfClass(kMainClass);
    ASSERT_TRUE(main_);
}

HWND WindowTest::ActiveWindowOfClass(const wchar_t* className) {
    HWND window = program_->WaitForShown(className);
    EXPECT_TRUE(window) << "no window of class " << testing::PrintToString(className);
    if (!window) return nullptr;
    EXPECT_TRUE(program_->WaitForActive(window))
        << testing::PrintToString(className) << " shown but not active";
    return window;
}

// Now and then, under Xvfb, a key pressed just as the main window turns active never reaches
// it. The update shows its status window first thing, so while that has not appeared and the
// main window is still active, the press was lost: the user presses again.
HWND WindowTest::InstallUntil(const wchar_t* className) {
    EXPECT_TRUE(program_->WaitForActive(main_));
    for (int press = 0; press < 3; ++press) {
        keyboard::Press("Return");
        const bool started = WaitUntil(
            [&] {
                HWND status = program_->FindWindowOfClass(kStatusClass);
                return (status && IsWindowVisible(status)) ||
                       program_->FindWindowOfClass(className) || GetForegroundWindow() != main_;
            },
            3000);
        if (started) break;
    }
    return ActiveWindowOfClass(className);
}

void WindowTest::BackToTheMainWindow() {
    for (int click = 0; click < 3; ++click) {
        const POINT title = TitleBarOf(main_);
        keyboard::ClickAt(title.x, title.y);
        if (program_->WaitForActive(main_, 2000)) return;
    }
    FAIL() << "the main window does not take the focus back";
}

void WindowTest::CloseStatusAndBackToTheMainWindow(HWND status) {
    const POINT box = CloseBoxOf(status);
    keyboard::ClickAt(box.x, box.y);
    EXPECT_TRUE(program_->WaitForHidden(kStatusClass));
    BackToTheMainWindow();
}

HWND WindowTest::Item(HWND form, int id) const {
    HWND item = GetDlgItem(form, id);
    EXPECT_TRUE(item) << "no control " << id;
    return item;
}

bool WindowTest::HasFocus(HWND form, int id) const {
    return program_->WaitForFocus(GetDlgItem(form, id));
}

#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "tests/ui/support/RunningUpdate.h"

// Class names of the program's windows.
inline const wchar_t kMainClass[] = L"Tform1";
inline const wchar_t kFolderClass[] = L"Tgetdirform";
inline const wchar_t kStatusClass[] = L"TFormStatus";
inline const wchar_t kCompletionClass[] = L"TOKBottomDlg";
inline const wchar_t kMessageBoxClass[] = L"#32770";

// Starts the program from an update folder holding the update's files and finds its windows.
// A test starts only in a session where nothing of an earlier test still runs, and ends what it
// started.
class WindowTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts update.exe and waits for its main window to be shown and active.
    void StartProgram(RunningUpdate::Token token = RunningUpdate::Token::Own,
                      RunningUpdate::Build build = RunningUpdate::Build::Shipped);
    // Presses Enter on the main window's focused Install button and waits for the window of
    // the class that the run stops at.
    HWND InstallUntil(const wchar_t* className);
    // Waits for the window of the class and for it to be active.
    HWND ActiveWindowOfClass(const wchar_t* className);

    // A started product or a closed window takes the focus; the user clicks the main window's
    // title bar to come back.
    void BackToTheMainWindow();
    // Closes the status window by its close box (which only hides it), then comes back.
    void CloseStatusAndBackToTheMainWindow(HWND status);

    HWND Item(HWND form, int id) const;
    bool HasFocus(HWND form, int id) const;

    std::unique_ptr<RunningUpdate> program_;
    HWND main_ = nullptr;
};

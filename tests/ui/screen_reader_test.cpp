// What a screen reader is told of each window, asked through oleacc as a reader asks: the
// folder-entry field named by its prompt, each logo by the maker's name, the status window by
// its step text and a change of step told, the search's line told of at most every few
// seconds, and a window that opens coming to the front with its focused control.
#include <gtest/gtest.h>
#include <oleacc.h>

#include <cstdio>
#include <memory>
#include <string>

#include "resources/ControlIds.h"
#include "tests/support/TestFiles.h"
#include "tests/ui/ExpectedTexts.h"
#include "tests/ui/support/HeldSource.h"
#include "tests/ui/support/Keyboard.h"
#include "tests/ui/support/ScreenReader.h"
#include "tests/ui/support/UpdateScene.h"
#include "tests/ui/support/WindowTest.h"

namespace {

using screenreader::Event;
using screenreader::NameOf;
using screenreader::OfWindow;
using screenreader::RoleOf;
using screenreader::WinEvents;

// The maker's name, which the logo shows.
const wchar_t kMakerName[] = L"סקורל מערכות";

DWORD ProcessOf(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

std::string Utf8(const std::wstring& text) {
    std::string bytes(text.size() * 3 + 1, '\0');
    bytes.resize(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                     &bytes[0], static_cast<int>(bytes.size()), nullptr, nullptr));
    return bytes;
}

// What a reader is given, for a person to read in the test's output.
void PrintNames(const char* window, HWND form, const std::vector<int>& controls) {
    std::printf("%s: \"%s\" (role %ld)\n", window, Utf8(NameOf(form)).c_str(), RoleOf(form));
    for (int id : controls)
        std::printf("  control %d: \"%s\" (role %ld)\n", id,
                    Utf8(NameOf(GetDlgItem(form, id))).c_str(), RoleOf(GetDlgItem(form, id)));
}

class ScreenReader : public WindowTest {
protected:
    screenreader::Com com_;
};

TEST_F(ScreenReader, LogosAreNamedByTheMakerAndTheMainWindowIsADialogOfItsCaption) {
    StartProgram();
    ASSERT_TRUE(main_);
    EXPECT_EQ(NameOf(main_), expected::kMainCaption);
    EXPECT_EQ(RoleOf(main_), ROLE_SYSTEM_DIALOG);
    for (int logo : {IDC_MAIN_SKORELSYSTEM2, IDC_MAIN_SKORELSYSTEM}) {
        EXPECT_EQ(NameOf(Item(main_, logo)), kMakerName) << logo;
        EXPECT_EQ(RoleOf(Item(main_, logo)), ROLE_SYSTEM_GRAPHIC) << logo;
    }
    EXPECT_EQ(NameOf(Item(main_, IDC_MAIN_BITBTN1)), expected::kInstall);
    PrintNames("main window", main_,
               {IDC_MAIN_SKORELSYSTEM2, IDC_MAIN_SKORELSYSTEM, IDC_MAIN_BITBTN1, IDC_MAIN_BUTTON2});
}

// Named by the prompt above it, whatever is typed into it; the prompt a text of its own.
TEST_F(ScreenReader, FolderEntryFieldIsNamedByItsPrompt) {
    StartProgram();
    ASSERT_TRUE(main_);
    HWND entry = InstallUntil(kFolderClass);
    ASSERT_TRUE(entry);
    HWND field = Item(entry, IDC_GETDIR_EDIT1);
    EXPECT_EQ(NameOf(field), expected::kFolderPrompt);
    EXPECT_EQ(RoleOf(field), ROLE_SYSTEM_TEXT);
    keyboard::Type(entry, "d:\\typed");
    EXPECT_EQ(NameOf(field), expected::kFolderPrompt);
    EXPECT_EQ(screenreader::ValueOf(field), L"d:\\typed");
    EXPECT_EQ(NameOf(Item(entry, IDC_GETDIR_LABEL1)), expected::kFolderPrompt);
    EXPECT_EQ(RoleOf(Item(entry, IDC_GETDIR_LABEL1)), ROLE_SYSTEM_STATICTEXT);
    EXPECT_EQ(NameOf(entry), expected::kFolderCaption);
    PrintNames("folder entry", entry, {IDC_GETDIR_LABEL1, IDC_GETDIR_EDIT1, IDC_GETDIR_BITBTN1});
    PostMessageW(program_->FindWindowOfClass(L"TApplication"), WM_CLOSE, 0, 0);
    EXPECT_TRUE(program_->WaitForExit());
}

// Each copy stands still while the reader asks; the program is busy in it all the while.
TEST_F(ScreenReader, StatusWindowIsNamedByItsStepTextAndEachChangeIsTold) {
    struct Step {
        const char* name;
        const wchar_t* text;
    };
    const Step kSteps[] = {{"hh", expected::kCopyingSystemFile1},
                           {"h", expected::kCopyingSystemFile2}};
    constexpr size_t kSize = 256 * 1024;
    scene::InstallProduct();
    scene::PlaceUpdateFiles(kSize);
    std::vector<std::unique_ptr<HeldSource>> sources;
    for (const Step& step : kSteps)
        sources.push_back(std::make_unique<HeldSource>(
            std::string(scene::kUpdateFolder) + "\\" + step.name,
            std::string(scene::kInstallation) + "\\" + step.name, kSize));
    StartProgram();
    ASSERT_TRUE(main_);
    WinEvents events(ProcessOf(main_), EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE);
    keyboard::Press(main_, "Return");
    HWND status = program_->WaitForShown(kStatusClass);
    ASSERT_TRUE(status);
    HWND stat = Item(status, IDC_STATUS_STAT);
    for (size_t i = 0; i < std::size(kSteps); ++i) {
        SCOPED_TRACE(kSteps[i].name);
        ASSERT_TRUE(WaitUntil([&] { return sources[i]->CopyBegan(); }, 15000));
        EXPECT_TRUE(events.WaitFor(
            [&](const std::vector<Event>& seen) {
                return !OfWindow(seen, EVENT_OBJECT_NAMECHANGE, stat).empty() &&
                       !OfWindow(seen, EVENT_OBJECT_NAMECHANGE, status).empty();
            },
            5000))
            << "no name change told for the step";
        EXPECT_EQ(NameOf(status), kSteps[i].text);
        EXPECT_EQ(NameOf(stat), kSteps[i].text);
        EXPECT_EQ(RoleOf(status), ROLE_SYSTEM_DIALOG);
        for (int logo : {IDC_STATUS_SKORELSYSTEM2, IDC_STATUS_SKORELSYSTEM})
            EXPECT_EQ(NameOf(Item(status, logo)), kMakerName) << logo;
        if (i == 0) PrintNames("status window", status, {IDC_STATUS_STAT, IDC_STATUS_SKORELSYSTEM});
        events.Forget();
        sources[i]->Release();
    }
    HWND dialog = ActiveWindowOfClass(kCompletionClass);
    ASSERT_TRUE(dialog);
    keyboard::Press(dialog, "Escape");
    EXPECT_TRUE(program_->WaitForHidden(kCompletionClass));
}

// The line changes ten times a second; a reader hears of it every few seconds only.
TEST_F(ScreenReader, SearchLineIsToldOfAtMostEveryFewSeconds) {
    testfiles::MakeEndlessWalk("e:\\walk");
    StartProgram();
    ASSERT_TRUE(main_);
    // Before the update begins: Wine's program thread learns of a hook set later only once it
    // takes a message from its queue, which it does not while it searches.
    WinEvents events(ProcessOf(main_), EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE);
    HWND status = InstallUntil(kStatusClass);
    ASSERT_TRUE(status);
    HWND line = Item(status, IDC_STATUS_SEARCHED);
    events.Forget();
    std::wstring last;
    int changes = 0;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 8000) {
        events.TakeFor(100);
        const std::wstring now = StoredTextOf(line);
        if (now != last) ++changes;
        last = now;
    }
    const std::vector<Event> told = OfWindow(events.TakeFor(0), EVENT_OBJECT_NAMECHANGE, line);
    EXPECT_GE(changes, 20) << "the line hardly changed";
    EXPECT_GE(told.size(), 2u) << "the reader never heard of the line";
    for (size_t i = 1; i < told.size(); ++i)
        EXPECT_GE(told[i].time - told[i - 1].time, 2500u) << "told again too soon";
    std::printf("the line changed %d times in 8 s and was told of %zu times\n", changes,
                told.size());
    const std::wstring name = NameOf(line);
    EXPECT_NE(name.find(expected::kFoldersWalked), std::wstring::npos) << name;
    EXPECT_NE(name.find(L"e:\\walk\\"), std::wstring::npos) << name;

    PostMessageW(program_->FindWindowOfClass(L"TApplication"), WM_CLOSE, 0, 0);
    EXPECT_TRUE(program_->WaitForExit()) << "the search did not stop";
    testfiles::RemoveTree("e:\\walk");
}

// As any dialog's: the window is a dialog named by its caption, and its focused control gets the
// focus, told with the control's name. (The system tells of the window's coming to the front,
// EVENT_SYSTEM_FOREGROUND, itself; Wine 8 does not.)
TEST_F(ScreenReader, AWindowThatOpensIsADialogThatToldOfItsFocusedControl) {
    scene::InstallProduct();
    StartProgram();
    ASSERT_TRUE(main_);
    WinEvents events(ProcessOf(main_), EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS);
    keyboard::Press(main_, "Return");
    HWND dialog = ActiveWindowOfClass(kCompletionClass);
    ASSERT_TRUE(dialog);
    HWND ok = Item(dialog, IDC_OK_OKBTN);
    EXPECT_TRUE(events.WaitFor(
        [&](const std::vector<Event>& seen) {
            return !OfWindow(seen, EVENT_OBJECT_FOCUS, ok).empty();
        },
        5000))
        << "the focus on OK was not told";
    EXPECT_EQ(NameOf(dialog), expected::kCompletionCaption);
    EXPECT_EQ(RoleOf(dialog), ROLE_SYSTEM_DIALOG);
    EXPECT_EQ(NameOf(ok), expected::kOk);
    PrintNames("completion dialog", dialog, {IDC_OK_OKBTN, IDC_OK_CANCELBTN, IDC_OK_MEMO1});
    keyboard::Press(dialog, "Escape");
    EXPECT_TRUE(program_->WaitForHidden(kCompletionClass));
}

}  // namespace

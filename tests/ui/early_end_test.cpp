// An update that cannot go on as the user meant: the program ends while it runs (closed from the
// task bar, or the session ends), or the folder entry is left empty. Nothing more is copied, the
// installation record made earlier stays, nothing lands in a drive's root and nothing starts.
// A session that does not end after all leaves the update going on. Also: keys of the busy time
// answer no window, the task bar gives the focus back to the window that had it, and a product
// in the root of c: starts in that root.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "resources/ControlIds.h"
#include "tests/support/UpdateFiles.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestRegistry.h"
#include "tests/ui/ExpectedTexts.h"
#include "tests/ui/support/HeldSource.h"
#include "tests/ui/support/Keyboard.h"
#include "tests/ui/support/Screen.h"
#include "tests/ui/support/UpdateScene.h"
#include "tests/ui/support/WindowTest.h"

namespace {

using namespace std::string_literals;

const wchar_t kApplicationClass[] = L"TApplication";
const char kEarlierRecord[] = "d:\\old\\place";
// The installation folder typed, which holds none of the update's files yet.
const char kTypedFolder[] = "d:\\held";
const char* const kCopiedNames[] = {"hh", "h", "qq", "qmx.pif", "q", "reportd.exe", "skorel.exe"};
constexpr int kMessageBoxText = 0xFFFF;
constexpr size_t kHeldSourceSize = 256 * 1024;

std::string InTypedFolder(const char* name) { return std::string(kTypedFolder) + "\\" + name; }

// The program's log, in the temporary folder that it and the test share.
std::string RunLogFile() {
    char folder[MAX_PATH + 1] = "";
    GetTempPathA(sizeof folder, folder);
    return folder + "update.log"s;
}

// The drives of a test hold no temporary folder: made here, with no log in it yet.
void PrepareRunLog() {
    const std::string file = RunLogFile();
    testfiles::MakeFolders(file.substr(0, file.rfind('\\')));
    DeleteFileA(file.c_str());
    ASSERT_FALSE(testfiles::ReadFile(file)) << file << " is left from before";
}

// The log of the program's Install, each line without its time of day.
std::vector<std::string> RunLogLines() {
    const std::optional<std::string> log = testfiles::ReadFile(RunLogFile());
    EXPECT_TRUE(log) << "no log " << RunLogFile();
    std::vector<std::string> lines;
    if (!log) return lines;
    const std::regex line("\\d\\d:\\d\\d:\\d\\d\\.\\d{3} ([^\r]*)\r\n");
    for (std::sregex_iterator found(log->begin(), log->end(), line), end; found != end; ++found)
        lines.push_back((*found)[1]);
    return lines;
}

void RecordEarlierInstallation() {
    testregistry::SetValue(HKEY_CURRENT_CONFIG, testregistry::kInstallation, "path", REG_SZ,
                           kEarlierRecord + "\0"s);
}

// Nothing of the update landed anywhere and the earlier record is as it was.
void ExpectNothingChanged() {
    for (const char* name : kCopiedNames) {
        for (const char* root : {"c:\\", "d:\\"})
            EXPECT_FALSE(testfiles::ReadFile(root + std::string(name))) << root << name;
    }
    EXPECT_FALSE(testfiles::ReadFile("c:\\mark.ico"));
    EXPECT_FALSE(testfiles::ReadFile(scene::kDesktop + "\\skorel.exe"s));
    EXPECT_EQ(scene::RecordedInstallPath(), kEarlierRecord);
}

class EarlyEndTest : public WindowTest {
protected:
    HWND ApplicationWindow() const {
        HWND window = program_->FindWindowOfClass(kApplicationClass);
        EXPECT_TRUE(window) << "no task-bar window";
        return window;
    }
    // Runs the update up to the folder entry, types the folder and closes the entry.
    void EnterFolder(const char* folder) {
        HWND entry = InstallUntil(kFolderClass);
        ASSERT_TRUE(entry);
        if (*folder) keyboard::Type(entry, folder);
        keyboard::Press(entry, "Tab Return");
    }
};

// The update into the typed folder, held in its first copy until the test releases it; the
// later installation copies are made at once, so no copy fails. Made once the update's files
// are placed.
struct HeldFirstCopy {
    HeldFirstCopy() {
        testfiles::MakeFolders(kTypedFolder);
        EXPECT_FALSE(first.CopyBegan() || LaterCopyBegan(0)) << "left from before";
    }

    // Once it has begun, its target (or the file beside it) is there.
    bool LaterCopyBegan(size_t index) const {
        const std::string target = InTypedFolder(kLater[index]);
        return FileIsThere(target) || testfiles::FileBeside(target).has_value();
    }

    static constexpr const char* kLater[] = {"h", "qq", "qmx.pif", "q", "reportd.exe"};
    HeldSource first{std::string(scene::kUpdateFolder) + "\\hh", InTypedFolder("hh"),
                     kHeldSourceSize};
};

// The task bar's Close and Task Manager's End Task.
void CloseFromTheTaskBar(HWND application) { PostMessageW(application, WM_CLOSE, 0, 0); }

// Sent without waiting: a busy program answers when it next looks at its queue.
void EndTheSession(HWND application) {
    SendNotifyMessageW(application, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    SendNotifyMessageW(application, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
}

// The user closes the status window while the update works in it: a close of the program.
HWND StatusWindow() { return FindWindowW(kStatusClass, nullptr); }
void PressAltF4OnTheStatusWindow(HWND) { keyboard::Press(StatusWindow(), "alt+F4"); }
void ClickTheStatusWindowsCloseBox(HWND) {
    const POINT box = CloseBoxOf(StatusWindow());
    keyboard::ClickAt(box.x, box.y);
}

enum class Moment { Search, FolderEntry, HeldCopy };

// Where the search walks on for as long as the test needs: a walk without end on e:, gone
// again when the test ends, so that no later search meets it.
class EndlessSearch {
public:
    EndlessSearch() { testfiles::MakeEndlessWalk(kFolder); }
    ~EndlessSearch() { testfiles::RemoveTree(kFolder); }
    EndlessSearch(const EndlessSearch&) = delete;
    EndlessSearch& operator=(const EndlessSearch&) = delete;

private:
    static constexpr char kFolder[] = "e:\\walk";
};

struct EndingCase {
    const char* name;
    Moment moment;
    void (*end)(HWND application);
};

void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

const EndingCase kEndings[] = {
    {"ClosedFromTheTaskBarDuringTheSearch", Moment::Search, CloseFromTheTaskBar},
    {"ClosedFromTheTaskBarDuringFolderEntry", Moment::FolderEntry, CloseFromTheTaskBar},
    {"ClosedFromTheTaskBarDuringACopy", Moment::HeldCopy, CloseFromTheTaskBar},
    {"StatusWindowClosedByAltF4DuringACopy", Moment::HeldCopy, PressAltF4OnTheStatusWindow},
    {"StatusWindowClosedByItsCloseBoxDuringACopy", Moment::HeldCopy, ClickTheStatusWindowsCloseBox},
    {"StatusWindowClosedByItsCloseBoxDuringTheSearch", Moment::Search,
     ClickTheStatusWindowsCloseBox},
    {"SessionEndsDuringFolderEntry", Moment::FolderEntry, EndTheSession},
    {"SessionEndsDuringACopy", Moment::HeldCopy, EndTheSession},
};

class UpdateEnding : public EarlyEndTest, public testing::WithParamInterface<EndingCase> {};

TEST_P(UpdateEnding, StopsBeforeTheNextStep) {
    const EndingCase& c = GetParam();
    RecordEarlierInstallation();
    // The first copy is held; the second tells whether it began. The copies run in order:
    // once the program has gone, none after the second can have begun.
    std::optional<HeldFirstCopy> copies;
    if (c.moment == Moment::HeldCopy) {
        scene::PlaceUpdateFiles(kHeldSourceSize);
        scene::SetDesktopFolder();
        copies.emplace();
    }
    std::unique_ptr<EndlessSearch> endlessSearch;
    if (c.moment == Moment::Search) endlessSearch = std::make_unique<EndlessSearch>();
    ASSERT_NO_FATAL_FAILURE(ExpectNothingChanged());
    ASSERT_NO_FATAL_FAILURE(PrepareRunLog());
    StartProgram();
    ASSERT_TRUE(main_);

    if (c.moment == Moment::Search) {
        ASSERT_TRUE(InstallUntil(kStatusClass));
        Sleep(300);  // well into the walk
        c.end(ApplicationWindow());
    } else if (c.moment == Moment::FolderEntry) {
        // The entry is left empty, as it is when the program goes.
        ASSERT_TRUE(InstallUntil(kFolderClass));
        c.end(ApplicationWindow());
    } else {
        ASSERT_NO_FATAL_FAILURE(EnterFolder(kTypedFolder));
        ASSERT_TRUE(WaitUntil([&] { return copies->first.CopyBegan(); }, 15000))
            << "copy 1 never began";
        c.end(ApplicationWindow());
        Sleep(300);
        copies->first.Release();
    }

    EXPECT_TRUE(program_->WaitForExit()) << "the program goes on";
    if (copies) {
        EXPECT_FALSE(copies->LaterCopyBegan(0)) << "a copy began after the end";
    }
    ExpectNothingChanged();
    const std::vector<std::string> log = RunLogLines();
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(std::regex_match(log.back(), std::regex("the program is ending: .+")))
        << log.back();
}

INSTANTIATE_TEST_SUITE_P(EachWay, UpdateEnding, testing::ValuesIn(kEndings),
                         [](const testing::TestParamInfo<EndingCase>& info) {
                             return std::string(info.param.name);
                         });

// What the system does at the end of a session, and what comes of it for an update in the
// middle of a copy. The query only asks; the end comes with TRUE when the session ends, with
// FALSE when another program refused at once or the user cancelled later.
enum class SessionAnswer { Ends, RefusedAtOnce, CancelledLater };

struct SessionCase {
    const char* name;
    SessionAnswer answer;
};

void PrintTo(const SessionCase& c, std::ostream* out) { *out << c.name; }

const SessionCase kSessionCases[] = {
    {"Ends", SessionAnswer::Ends},
    {"RefusedAtOnce", SessionAnswer::RefusedAtOnce},
    {"CancelledLater", SessionAnswer::CancelledLater},
};

class SessionEnd : public EarlyEndTest, public testing::WithParamInterface<SessionCase> {
protected:
    // Sends as the system sends, and gives the program's answer.
    static LRESULT Send(HWND window, UINT message, WPARAM wParam) {
        DWORD_PTR answer = 0xBAD;
        EXPECT_TRUE(SendMessageTimeoutW(window, message, wParam, ENDSESSION_LOGOFF, SMTO_NORMAL,
                                        15000, &answer))
            << "no answer to " << message;
        return static_cast<LRESULT>(answer);
    }

    // The update went on to its end: every copy made in whole, the record written, the
    // completion dialog up.
    HWND ExpectTheUpdateWentOn(const HeldFirstCopy& copies) {
        HWND dialog = ActiveWindowOfClass(kCompletionClass);
        EXPECT_TRUE(dialog) << "the update did not go on";
        EXPECT_EQ(copies.first.BytesIn(), kHeldSourceSize);
        for (size_t later = 0; later < std::size(HeldFirstCopy::kLater); ++later)
            EXPECT_TRUE(copies.LaterCopyBegan(later)) << HeldFirstCopy::kLater[later];
        EXPECT_TRUE(testfiles::ReadFile("c:\\mark.ico"));
        EXPECT_EQ(scene::RecordedInstallPath(), kTypedFolder);
        return dialog;
    }
};

TEST_P(SessionEnd, StopsTheUpdateOnlyWhenTheSessionEndsAndOnlyAfterTheRunningCopy) {
    RecordEarlierInstallation();
    DeleteFileA("c:\\mark.ico");
    ASSERT_FALSE(testfiles::ReadFile("c:\\mark.ico"));
    ASSERT_NO_FATAL_FAILURE(PrepareRunLog());
    scene::PlaceUpdateFiles(kHeldSourceSize);
    HeldFirstCopy copies;
    HeldSource& first = copies.first;
    StartProgram();
    ASSERT_TRUE(main_);
    ASSERT_NO_FATAL_FAILURE(EnterFolder(kTypedFolder));
    ASSERT_TRUE(WaitUntil([&] { return first.CopyBegan(); }, 15000)) << "copy 1 never began";
    const HWND application = ApplicationWindow();
    const HWND status = program_->FindWindowOfClass(kStatusClass);
    ASSERT_TRUE(IsWindowVisible(status));

    EXPECT_EQ(Send(application, WM_QUERYENDSESSION, 0), TRUE) << "the query is answered yes";

    switch (GetParam().answer) {
        case SessionAnswer::Ends: {
            // Windows may end the process as soon as the end is answered: so does the test.
            std::atomic<bool> answered{false};
            bool statusShownAtTheAnswer = true;
            LRESULT answer = -1;
            std::thread system([&] {
                answer = Send(application, WM_ENDSESSION, TRUE);
                statusShownAtTheAnswer = IsWindowVisible(status);
                program_->EndNow();
                answered = true;
            });
            Sleep(1000);
            EXPECT_FALSE(answered) << "answered while copy 1 still ran: the file would be cut";
            first.Release();
            system.join();
            EXPECT_EQ(answer, 0);
            EXPECT_FALSE(statusShownAtTheAnswer) << "the status window was still up";
            EXPECT_TRUE(WaitUntil([&] { return first.BytesIn() == kHeldSourceSize; }, 5000))
                << "copy 1 was cut at " << first.BytesIn() << " bytes";
            EXPECT_FALSE(copies.LaterCopyBegan(0)) << "a copy began after the end";
            EXPECT_FALSE(testfiles::ReadFile("c:\\mark.ico"));
            EXPECT_EQ(scene::RecordedInstallPath(), kEarlierRecord);
            // The process ends a moment after the answer, here as on Windows: meanwhile the
            // log may still take copy 1's own end and the stop before copy 2, nothing more.
            const std::vector<std::string> log = RunLogLines();
            const auto reason =
                std::find(log.begin(), log.end(), "the session is ending: the update stops");
            ASSERT_NE(reason, log.end()) << testing::PrintToString(log);
            for (auto line = reason + 1; line != log.end(); ++line)
                EXPECT_TRUE(line->rfind("copy 1 ", 0) == 0 ||
                            *line == "the program is ending: stopped before copy 2")
                    << "after the end: " << *line;
            break;
        }
        case SessionAnswer::RefusedAtOnce: {
            EXPECT_EQ(Send(application, WM_ENDSESSION, FALSE), 0);
            EXPECT_EQ(first.BytesIn(), 0u) << "answered only once the copy ended";
            first.Release();
            HWND dialog = ExpectTheUpdateWentOn(copies);
            ASSERT_TRUE(dialog);
            keyboard::Press(dialog, "Escape");
            break;
        }
        case SessionAnswer::CancelledLater: {
            first.Release();
            HWND dialog = ExpectTheUpdateWentOn(copies);
            ASSERT_TRUE(dialog);
            EXPECT_EQ(Send(application, WM_ENDSESSION, FALSE), 0);
            Sleep(300);
            EXPECT_TRUE(IsWindowVisible(dialog)) << "the dialog went with the cancelled end";
            keyboard::Press(dialog, "Escape");
            break;
        }
    }
    if (GetParam().answer != SessionAnswer::Ends) {
        EXPECT_TRUE(program_->WaitForHidden(kCompletionClass));
        EXPECT_FALSE(program_->WaitForExit(500)) << "the program ended with the session going on";
    }
}

INSTANTIATE_TEST_SUITE_P(EachAnswer, SessionEnd, testing::ValuesIn(kSessionCases),
                         [](const testing::TestParamInfo<SessionCase>& info) {
                             return std::string(info.param.name);
                         });

struct BlankEntry {
    const char* name;
    const char* typed;
};

void PrintTo(const BlankEntry& b, std::ostream* out) { *out << b.name; }

const BlankEntry kBlankEntries[] = {{"NothingTyped", ""}, {"OnlyBlanks", "   "}};

class NoFolderGiven : public EarlyEndTest, public testing::WithParamInterface<BlankEntry> {};

TEST_P(NoFolderGiven, ChangesNothingSaysSoAndInstallAsksAgain) {
    RecordEarlierInstallation();
    StartProgram();
    ASSERT_TRUE(main_);
    ASSERT_NO_FATAL_FAILURE(EnterFolder(GetParam().typed));

    HWND box = ActiveWindowOfClass(kMessageBoxClass);
    ASSERT_TRUE(box);
    EXPECT_EQ(TextOf(GetDlgItem(box, kMessageBoxText)), expected::kNoFolderGiven);
    EXPECT_FALSE(IsWindowVisible(program_->FindWindowOfClass(kStatusClass)));
    screen::KeepScreenshot("no-folder-" + std::string(GetParam().name));
    keyboard::Press(box, "Return");
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5000));
    EXPECT_TRUE(program_->WaitForActive(main_));
    ExpectNothingChanged();

    EXPECT_TRUE(InstallUntil(kFolderClass)) << "Install asks again";
}

INSTANTIATE_TEST_SUITE_P(Entries, NoFolderGiven, testing::ValuesIn(kBlankEntries),
                         [](const testing::TestParamInfo<BlankEntry>& info) {
                             return std::string(info.param.name);
                         });

class BusyInput : public EarlyEndTest {
protected:
    // The user presses Enter on whichever of the program's windows is in front while copy 1
    // is held; then the copy goes on.
    void PressEnterDuringTheFirstCopy() {
        scene::PlaceUpdateFiles(kHeldSourceSize);
        copies_.emplace();
        StartProgram();
        ASSERT_TRUE(main_);
        ASSERT_NO_FATAL_FAILURE(EnterFolder(kTypedFolder));
        ASSERT_TRUE(WaitUntil([&] { return copies_->first.CopyBegan(); }, 15000))
            << "copy 1 never began";
        keyboard::Press(GetForegroundWindow(), "Return");
        Sleep(300);
        copies_->first.Release();
    }

private:
    std::optional<HeldFirstCopy> copies_;
};

TEST_F(BusyInput, EnterTypedDuringACopyDoesNotConfirmTheCompletionDialog) {
    ASSERT_NO_FATAL_FAILURE(PressEnterDuringTheFirstCopy());

    HWND dialog = ActiveWindowOfClass(kCompletionClass);
    ASSERT_TRUE(dialog);
    Sleep(1000);
    EXPECT_TRUE(IsWindowVisible(dialog)) << "the early Enter confirmed the dialog";
    EXPECT_TRUE(HasFocus(dialog, IDC_OK_OKBTN));
    keyboard::Press(dialog, "Escape");
    EXPECT_TRUE(program_->WaitForHidden(kCompletionClass));
}

// The registry's error ends the update in a box: the same keys of the busy time answer it no
// more than any other window.
TEST_F(BusyInput, EnterTypedDuringACopyDoesNotDismissTheRegistryErrorBox) {
    testregistry::SetValue(HKEY_CURRENT_USER, testregistry::kShellFolders, "desktop", REG_DWORD,
                           std::string("\x01\x00\x00\x00", 4));
    ASSERT_NO_FATAL_FAILURE(PressEnterDuringTheFirstCopy());

    HWND box = ActiveWindowOfClass(kMessageBoxClass);
    scene::SetDesktopFolder();
    ASSERT_TRUE(box);
    EXPECT_EQ(TextOf(GetDlgItem(box, kMessageBoxText)), L"Invalid data type for 'desktop'");
    Sleep(1000);
    EXPECT_TRUE(IsWindow(box) && IsWindowVisible(box)) << "the early Enter dismissed the box";
    keyboard::Press(box, "Return");
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5000));
}

struct ActivationCase {
    const char* name;
    const wchar_t* formClass;  // the form that has the focus when the task bar is used
    int focused;               // its control that has the focus, after a Tab
};

void PrintTo(const ActivationCase& a, std::ostream* out) { *out << a.name; }

const ActivationCase kActivations[] = {
    {"MainWindow", kMainClass, IDC_MAIN_BUTTON2},
    {"FolderEntry", kFolderClass, IDC_GETDIR_BITBTN1},
};

// A window of another program, which the user was in before coming back.
class OtherProgramWindow {
public:
    OtherProgramWindow()
        : window_(CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0,
                                  120, 40, nullptr, nullptr, nullptr, nullptr)) {}
    ~OtherProgramWindow() { DestroyWindow(window_); }
    OtherProgramWindow(const OtherProgramWindow&) = delete;
    OtherProgramWindow& operator=(const OtherProgramWindow&) = delete;
    HWND Handle() const { return window_; }

private:
    HWND window_;
};

class TaskbarActivation : public EarlyEndTest,
                          public testing::WithParamInterface<ActivationCase> {};

TEST_P(TaskbarActivation, GivesTheFocusBackToTheWindowThatHadIt) {
    const ActivationCase& a = GetParam();
    StartProgram();
    ASSERT_TRUE(main_);
    HWND form = a.formClass == kMainClass ? main_ : InstallUntil(a.formClass);
    ASSERT_TRUE(form);
    keyboard::Press(form, "Tab");
    ASSERT_TRUE(HasFocus(form, a.focused));

    OtherProgramWindow other;
    ASSERT_TRUE(other.Handle());
    SetForegroundWindow(other.Handle());
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == other.Handle(); }, 5000));
    // What the task-bar button and Alt+Tab do: activate the window that carries the button.
    SetForegroundWindow(ApplicationWindow());

    EXPECT_TRUE(program_->WaitForActive(form)) << "active: " << ClassOf(GetForegroundWindow());
    EXPECT_TRUE(HasFocus(form, a.focused));
}

INSTANTIATE_TEST_SUITE_P(EachForm, TaskbarActivation, testing::ValuesIn(kActivations),
                         [](const testing::TestParamInfo<ActivationCase>& info) {
                             return std::string(info.param.name);
                         });

using RootInstallation = EarlyEndTest;

TEST_F(RootInstallation, ProductInTheRootOfCStartsInThatRoot) {
    // The update runs from a folder of the same drive: "c:" alone would name that folder.
    const std::string updateFolder = "c:\\upd";
    for (const char* name : testfiles::kUpdateFiles)
        testfiles::PlaceFile(updateFolder + "\\" + name, "u");
    scene::InstallProduct("c:");
    program_ = std::make_unique<RunningUpdate>(updateFolder);
    ASSERT_TRUE(program_->Started());
    main_ = ActiveWindowOfClass(kMainClass);
    ASSERT_TRUE(main_);

    HWND dialog = InstallUntil(kCompletionClass);
    ASSERT_TRUE(dialog);
    keyboard::Press(dialog, "Return");

    const auto launch = testfiles::WaitForFile("c:\\launch.txt");
    ASSERT_TRUE(launch) << "not started";
    EXPECT_EQ(launch->substr(0, launch->find('\n')), "\"c:\\qmx.exe\"  -w 30 -k 10");
    EXPECT_STRCASEEQ(launch->substr(launch->find('\n') + 1).c_str(), "c:\\\n");
    EXPECT_EQ(scene::RecordedInstallPath(), "c:");
    EXPECT_TRUE(testfiles::ReadFile("c:\\hh"));
}

}  // namespace

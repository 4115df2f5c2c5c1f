#include "engine/Update.h"

#include <windows.h>

#include <atomic>

#include "engine/CopyPlan.h"
#include "engine/ElevatedRules.h"
#include "engine/InstallPath.h"
#include "engine/InstallSearch.h"
#include "engine/LauncherFolder.h"
#include "engine/MachineWideSteps.h"
#include "engine/RunLog.h"
#include "engine/SearchProgress.h"
#include "engine/UpdateTexts.h"
#include "platform/JoinedText.h"
#include "platform/AnsiPath.h"
#include "platform/FileSearch.h"
#include "platform/Registry.h"
#include "platform/SystemDllsOnDemand.h"
#include "platform/SystemError.h"
#include "platform/SystemText.h"
#include "platform/WholeFileReplace.h"
#include "platform/WorkThread.h"
#include "platform/ProcessFolders.h"

using platform::Joined;

namespace {

const char kShellFoldersKey[] =
    "\\software\\microsoft\\windows\\currentversion\\explorer\\shell folders";
const char kDesktopValue[] = "desktop";
const char kInstallationKey[] = "\\software\\skorel systems\\skorel";
const char kInstallPathValue[] = "path";

const char kLaunchVerb[] = "open";
const char kLaunchParameters[] = " -w 30 -k 10";
constexpr int kConfirmCancelled = 2;
// ShellExecuteA returns a value above this when the program started.
constexpr int kLastLaunchError = 32;
// How long the end of the session waits for the running step: Windows gives a program 5 s to
// answer before it offers to end it.
constexpr unsigned kSessionEndWaitMs = 4000;

std::string InInstallation(const char* name) { return Joined({InstallPath, "\\", name}); }

std::string Number(unsigned long value) { return std::to_string(value); }

std::string DateAndTime() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return Joined({ZeroPadded(now.wYear, 4), "-", ZeroPadded(now.wMonth, 2), "-",
                   ZeroPadded(now.wDay, 2), " ", ZeroPadded(now.wHour, 2), ":",
                   ZeroPadded(now.wMinute, 2), ":", ZeroPadded(now.wSecond, 2)});
}

void LogStart(RunLog& log) {
    const std::string program = platform::ProgramFile();
    log.Line({"update run ", DateAndTime()});
    log.Line({"program ", QuotedPath(program)});
    log.Line({"program folder ", QuotedPath(program.substr(0, program.find_last_of('\\')))});
    log.Line({"current folder ", QuotedPath(platform::CurrentFolder())});
}

void LogDriveSearched(RunLog& log, const DriveSearched& drive) {
    const std::string found = drive.result ? *drive.result : std::string();
    log.Line({"searched ", drive.drive, " in ", Number(drive.milliseconds), " ms, ",
              Number(drive.foldersWalked), " folders walked", drive.result ? ", found " : "",
              drive.result ? QuotedPath(found) : LogText("")});
    if (!drive.outOfReach.empty())
        log.Line({"passed over, out of reach: no path the 8-bit file functions can open leads "
                  "there (a name the code page cannot give, and no short name for it):"},
                 drive.outOfReach);
}

// The search runs on a thread of its own while this one looks at its queue, shows where the
// search is (not in an unattended run), and stops where it is once the program is ending.
void Locate(UpdateInteraction& ui, RunLog& log, std::atomic<bool>& stop, bool unattended) {
    SearchProgress progress;
    auto driveSearched = [&](const DriveSearched& drive) {
        LogDriveSearched(log, drive);
        progress.DriveSearched(drive.foldersWalked);
    };
    auto folderWalked = [&](const std::wstring& folder, unsigned walked) {
        progress.FolderWalked(folder, walked);
    };
    platform::RunOnWorkThread(
        [&] {
            LocateInstallation(
                driveSearched, [&] { return stop.load(); },
                unattended ? FolderWalkedHandler() : folderWalked);
        },
        [&] {
            ui.LookAtQueue();
            std::wstring folder;
            unsigned walked = 0;
            if (!unattended && progress.Take(folder, walked)) ui.ShowSearchProgress(folder, walked);
            if (ui.Ending()) stop = true;
        });
}

// Logs a registry step's error before it ends the update.
template <typename Step>
auto Logged(RunLog& log, const char* what, Step step) -> decltype(step()) {
    try {
        return step();
    } catch (const std::exception& error) {
        log.Line({what, " failed: ", error.what()});
        throw;
    }
}

// None when the step's folder is not to be had.
std::optional<std::string> TargetOf(const CopyStep& step, RunLog& log,
                                    const UpdateRequest& request) {
    switch (step.folder) {
        case TargetFolder::Installation:
            return InInstallation(step.target);
        case TargetFolder::Desktop: {
            const std::optional<std::string> folder = LauncherFolder(log, request.unattended);
            if (!folder) return std::nullopt;
            return Joined({*folder, "\\", step.target});
        }
        case TargetFolder::Fixed:
            break;
    }
    return std::string(step.target);
}

// A bare "x:" names the drive's current folder, not its root.
std::string WorkingFolderOf(const std::string& folder) {
    if (folder.size() == 2 && folder[1] == ':') return Joined({folder, "\\"});
    return folder;
}

bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

// The copy runs on a thread of its own while this one looks at its queue. 0 when it succeeded.
// The target is replaced whole or not at all: a copy cut short by the program's end, a crash
// or a power cut would leave the office's shared installation with a broken file.
DWORD Copy(UpdateInteraction& ui, const std::string& source, const std::string& target) {
    DWORD error = 0;
    platform::RunOnWorkThread([&] { error = platform::ReplaceFileWhole(source, target); },
                              [&] { ui.LookAtQueue(); });
    return error;
}

std::string ErrorCode(DWORD error) { return Joined({"error ", Number(error), " "}); }

enum class StepEnd { Copied, PassedOver, Stopped };

const char kByUsersInstance[] = " by the user's instance";
const char kByElevatedInstance[] = " by the elevated instance";

template <typename Job>
DWORD OnWorkThread(UpdateInteraction& ui, Job job) {
    DWORD error = 0;
    platform::RunOnWorkThread([&] { error = job(); }, [&] { ui.LookAtQueue(); });
    return error;
}

// Asked at the press of Install, before the search: the user has just asked for the update, and
// no prompt breaks into it later, when the user may have turned away.
void StartElevatedInstance(UpdateInteraction& ui, RunLog& log, MachineWideSteps& machine) {
    log.Line({"not elevated: asking for an elevated instance for c:\\mark.ico and the record"});
    HWND owner = ui.MainWindow();
    const DWORD error = OnWorkThread(ui, [&] { return machine.Start(owner); });
    if (!error) return log.Line({"elevated instance started"});
    if (error == ERROR_CANCELLED)
        return log.Line({"elevated instance not started: administrator approval not given"});
    log.Line({"elevated instance not started: ", ErrorCode(error)},
             platform::SystemErrorText(error));
}

// A copy that the user may not make goes to the elevated instance: c:\mark.ico, or a file of
// the installation folder when that folder holds the product. The user's own process tries
// each first, so the elevated instance writes only where the user cannot.
DWORD CopyByWhoMay(UpdateInteraction& ui, RunLog& log, const UpdateRequest& request,
                   const CopyStep& step, int number, const std::string& source,
                   const std::string& target, const char*& by) {
    MachineWideSteps* machine = request.machineWide;
    by = machine ? kByUsersInstance : "";
    const DWORD error = Copy(ui, source, target);
    const std::string folder = step.folder == TargetFolder::Installation ? InstallPath : "";
    if (!machine || error != ERROR_ACCESS_DENIED || !ElevatedInstanceMayCopy(number - 1, folder))
        return error;
    log.Line({"copy ", Number(number), by, ": ", ErrorCode(error), "(access denied): handed over"});
    by = kByElevatedInstance;
    return OnWorkThread(ui, [&] { return machine->Copy(number - 1, InstallPath, source); });
}

std::string SourceOf(const CopyStep& step, const UpdateRequest& request) {
    if (request.sourceFolder.empty()) return step.source;
    return Joined({request.sourceFolder, "\\", step.source});
}

// The target, or the step's own name when its folder is not to be had; with the copy's error
// and who made it.
struct Attempt {
    std::string target;
    DWORD error;
    const char* by;
};

Attempt TryCopy(UpdateInteraction& ui, RunLog& log, const CopyStep& step, int number,
                const UpdateRequest& request) {
    const std::string source = SourceOf(step, request);
    const std::string copy = Number(number);
    const std::optional<std::string> target = TargetOf(step, log, request);
    if (!target) {
        log.Line({"copy ", copy, " ", QuotedPath(source), ": no folder to copy to"});
        return {step.target, kDesktopFolderUnknown, ""};
    }
    const char* by = "";
    const DWORD error = CopyByWhoMay(ui, log, request, step, number, source, *target, by);
    if (!error)
        log.Line({"copy ", copy, " ", QuotedPath(source), " to ", QuotedPath(*target), by, ": ok"});
    else
        log.Line({"copy ", copy, " ", QuotedPath(source), " to ", QuotedPath(*target), by, ": ",
                  ErrorCode(error)},
                 platform::SystemErrorText(error));
    return {*target, error, by};
}

// A failed copy is told; the user runs it again or passes over it. Stopped when the program
// is ending: the step is not run.
StepEnd RunCopyStep(UpdateInteraction& ui, RunLog& log, const CopyStep& step, int number,
                    const UpdateRequest& request) {
    ui.SetStatusText(step.statusText);
    if (ui.Ending()) return StepEnd::Stopped;
    const std::string source = SourceOf(step, request);
    for (;;) {
        const Attempt attempt = TryCopy(ui, log, step, number, request);
        if (!attempt.error) return StepEnd::Copied;
        if (ui.Ending()) return StepEnd::Stopped;
        const CopyAnswer answer = ui.CopyFailed({source, attempt.target, attempt.error});
        log.Line({"copy ", Number(number), answer == CopyAnswer::Retry ? ": retry" : ": skip"});
        if (answer == CopyAnswer::Skip) return StepEnd::PassedOver;
        if (ui.Ending()) return StepEnd::Stopped;
        if (attempt.by == kByElevatedInstance && !request.machineWide->Running())
            StartElevatedInstance(ui, log, *request.machineWide);
    }
}

void LaunchProduct(UpdateInteraction& ui, RunLog& log) {
    const std::string program = InInstallation(kProductProgram);
    const std::string folder = WorkingFolderOf(InstallPath);
    const int code = static_cast<int>(reinterpret_cast<INT_PTR>(
        platform::CallShellExecuteA(ui.MainWindow(), kLaunchVerb, program.c_str(),
                                    kLaunchParameters, folder.c_str(), SW_SHOWNORMAL)));
    if (code > kLastLaunchError)
        return log.Line({"launch ", QuotedPath(program), " with ", Quoted(kLaunchParameters),
                         " in ", QuotedPath(folder), ": started"});
    log.Line({"launch ", QuotedPath(program), " with ", Quoted(kLaunchParameters), " in ",
              QuotedPath(folder), ": failed, code ", Number(code)});
    ui.LaunchFailed(program, code);
}

}  // namespace

std::string ReadDesktopFolder() {
    return platform::AnsiPathOrLossy(
        platform::RegistryKey(HKEY_CURRENT_USER, kShellFoldersKey).ReadString(kDesktopValue));
}

void SaveInstallPath(const std::string& folder) {
    platform::RegistryKey(HKEY_CURRENT_CONFIG, kInstallationKey)
        .WriteString(kInstallPathValue, folder);
}

namespace {

// Passed over with c:\mark.ico when the user did not approve the elevated instance.
void RecordInstallation(UpdateInteraction& ui, RunLog& log, MachineWideSteps* machine) {
    if (machine && machine->Declined())
        return log.Line({"record passed over: administrator approval not given"});
    Logged(log, "recording the installation folder", [&] {
        if (!machine) return SaveInstallPath(InstallPath);
        OnWorkThread(ui, [&] {
            machine->Record(InstallPath);
            return DWORD(0);
        });
    });
    log.Line({"recorded ", QuotedPath(InstallPath), machine ? kByElevatedInstance : ""});
}

UpdateResult Stopped(UpdateInteraction& ui, RunLog& log, std::string_view where) {
    log.Line({"the program is ending: ", where});
    ui.CloseStatus();
    return {UpdateEnd::Stopped, 0};
}

// Told by the windows while the update runs. Windows may end the process as soon as it is
// told, so the step that runs is let finish, the status window closes and the log says why.
class SessionEndStop {
public:
    SessionEndStop(UpdateInteraction& ui, RunLog& log, std::atomic<bool>& stopSearch)
        : ui_(ui), log_(log), stopSearch_(stopSearch) {
        ui_.WhenSessionEnds(*this);
    }
    ~SessionEndStop() { ui_.WhenSessionEnds({}); }
    SessionEndStop(const SessionEndStop&) = delete;
    SessionEndStop& operator=(const SessionEndStop&) = delete;

    void operator()() {
        stopSearch_ = true;
        const bool finished = platform::WaitForRunningWork(kSessionEndWaitMs);
        log_.Line({"the session is ending: the update stops",
                   finished ? ""
                            : Joined({", a step still running after ", Number(kSessionEndWaitMs),
                                      " ms"})});
        ui_.CloseStatus();
    }

private:
    UpdateInteraction& ui_;
    RunLog& log_;
    std::atomic<bool>& stopSearch_;
};

// Sets InstallPath: the folder given, the one the search finds, or the one the user types.
// Gives how the update ends when there is none, or the program is ending.
std::optional<UpdateResult> TakeInstallation(UpdateInteraction& ui, RunLog& log,
                                             const UpdateRequest& request,
                                             std::atomic<bool>& stopSearch) {
    InstallPath.clear();
    if (request.folder) {
        InstallPath = *request.folder;
        log.Line({"installation folder given ", QuotedPath(InstallPath), ": no search"});
        if (platform::FileExists(InInstallation(kProductProgram))) return std::nullopt;
        // A mistyped folder, or options taken into it, would spill the update's files and
        // replace a good record with a wrong one.
        log.Line({"no ", kProductProgram, " in the folder given: nothing changed"});
        ui.CloseStatus();
        ui.ReportNoProductIn(InstallPath);
        return UpdateResult{UpdateEnd::NoInstallation, 0};
    }
    Locate(ui, log, stopSearch, request.unattended);
    if (ui.Ending()) return Stopped(ui, log, "stopped after the search");
    if (!InstallPath.empty()) {
        log.Line({"installation found ", QuotedPath(InstallPath)});
        return std::nullopt;
    }
    if (request.unattended) {
        log.Line({"no drive holds the product and no folder was given: nothing changed"});
        ui.CloseStatus();
        return UpdateResult{UpdateEnd::NoInstallation, 0};
    }
    log.Line({"no drive holds the product: asking for the folder"});
    ui.AskForFolder();
    if (ui.Ending()) return Stopped(ui, log, "stopped in the folder entry");
    log.Line({"folder typed ", QuotedPath(InstallPath)});
    // No folder: copying into the current drive's root would spill files and erase the
    // record of the installation.
    if (IsBlank(InstallPath)) {
        log.Line({"no folder given: nothing changed"});
        ui.CloseStatus();
        ui.ReportNoFolderGiven();
        return UpdateResult{UpdateEnd::NoFolderGiven, 0};
    }
    if (IsDevicePath(InstallPath)) {
        log.Line({"a device path, not a folder: nothing changed"});
        ui.CloseStatus();
        ui.ReportDevicePath(InstallPath);
        return UpdateResult{UpdateEnd::NoFolderGiven, 0};
    }
    return std::nullopt;
}

bool CopiesIntoTheInstallation(const CopyStep& step) {
    return step.folder == TargetFolder::Installation;
}

UpdateResult RunLoggedUpdate(UpdateInteraction& ui, RunLog& log, const UpdateRequest& request) {
    LogStart(log);
    if (request.unattended) log.Line({"unattended: no windows, the product is not started"});
    if (!request.sourceFolder.empty())
        log.Line({"update's files from ", QuotedPath(request.sourceFolder)});
    std::atomic<bool> stopSearch{false};
    const SessionEndStop sessionEnd(ui, log, stopSearch);
    if (request.machineWide) StartElevatedInstance(ui, log, *request.machineWide);
    ui.SetStatusText(request.folder ? kCopyPlan[0].statusText : kLocateText);
    ui.ShowStatus();

    if (const auto ended = TakeInstallation(ui, log, request, stopSearch)) return *ended;

    UpdateResult result;
    int number = 0;
    int installationCopies = 0;
    int installationCopiesFailed = 0;
    for (const CopyStep& step : kCopyPlan) {
        const StepEnd end = RunCopyStep(ui, log, step, ++number, request);
        if (end == StepEnd::Stopped)
            return Stopped(ui, log, Joined({"stopped before copy ", Number(number)}));
        if (end == StepEnd::PassedOver) ++result.copiesPassedOver;
        if (!CopiesIntoTheInstallation(step)) continue;
        ++installationCopies;
        if (end == StepEnd::PassedOver) ++installationCopiesFailed;
    }
    if (ui.Ending()) return Stopped(ui, log, "stopped before the record");
    // Not one file went into the folder: it is no installation of this update, and a record of
    // it would replace a good one.
    if (installationCopiesFailed == installationCopies)
        log.Line({"every copy into the installation folder failed: the record is left as it was"});
    else
        RecordInstallation(ui, log, request.machineWide);
    ui.CloseStatus();
    if (request.unattended) {
        log.Line({"done, ", Number(result.copiesPassedOver),
                  " copies passed over; the product is not started"});
        return result;
    }
    if (ui.Ending()) return Stopped(ui, log, "the completion dialog is not shown");
    const bool cancelled = ui.ConfirmLaunch() == kConfirmCancelled;
    log.Line({cancelled ? "completion dialog: cancel" : "completion dialog: ok"});
    if (cancelled) return result;
    if (ui.Ending()) return Stopped(ui, log, "the product is not started");
    LaunchProduct(ui, log);
    return result;
}

}  // namespace

// An error the update does not expect is logged before it goes on to the caller.
UpdateResult RunUpdate(UpdateInteraction& ui, const UpdateRequest& request) {
    RunLog log(RunLogPath);
    try {
        return RunLoggedUpdate(ui, log, request);
    } catch (const platform::RegistryError&) {
        throw;  // logged where it happened
    } catch (const std::exception& error) {
        log.Line({"unexpected failure: ", error.what()});
        throw;
    } catch (...) {
        log.Line({"unexpected failure"});
        throw;
    }
}

#include "engine/Update.h"

#include <windows.h>

#include <atomic>

#include <iterator>

#include "engine/BoundFiles.h"
#include "engine/CopyPlan.h"
#include "engine/CopySteps.h"
#include "engine/FileCopies.h"
#include "engine/HeldSources.h"
#include "engine/InstallPath.h"
#include "engine/InstallSearch.h"
#include "engine/InstallationRecord.h"
#include "engine/boundary/MachineWideSteps.h"
#include "engine/RunLog.h"
#include "engine/SearchProgress.h"
#include "engine/UpdateFilesCheck.h"
#include "engine/UpdateTexts.h"
#include "platform/FileSearch.h"
#include "platform/JoinedText.h"
#include "platform/NamedMutex.h"
#include "platform/ProcessFolders.h"
#include "platform/Registry.h"
#include "platform/SystemDllsOnDemand.h"
#include "platform/SystemError.h"
#include "platform/WorkThread.h"

using platform::Joined;

namespace {

const char kLaunchVerb[] = "open";
const char kLaunchParameters[] = " -w 30 -k 10";
constexpr int kConfirmCancelled = 2;
// ShellExecuteA returns a value above this when the program started.
constexpr int kLastLaunchError = 32;
// How long the end of the session waits for the running step: Windows gives a program 5 s to
// answer before it offers to end it.
constexpr unsigned kSessionEndWaitMs = 4000;

const char kAtTheRestart[] = "copies at the next start of Windows";

std::string InInstallation(const char* name) { return Joined({InstallPath, "\\", name}); }

// A bare "x:" names the drive's current folder, not its root.
std::string WorkingFolderOf(const std::string& folder) {
    if (folder.size() == 2 && folder[1] == ':') return Joined({folder, "\\"});
    return folder;
}

bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

std::string DateAndTime() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return Joined({ZeroPadded(now.wYear, 4), "-", ZeroPadded(now.wMonth, 2), "-",
                   ZeroPadded(now.wDay, 2), " ", ZeroPadded(now.wHour, 2), ":",
                   ZeroPadded(now.wMinute, 2), ":", ZeroPadded(now.wSecond, 2)});
}

void LogStart(RunLog& log, const BoundFiles& bound) {
    const std::string program = platform::ProgramFile();
    log.Line({"update run ", DateAndTime()});
    log.Line({"program ", QuotedPath(program)});
    log.Line({BindingDescription(bound)});
    log.Line({"program folder ", QuotedPath(program.substr(0, program.find_last_of('\\')))});
    log.Line({"current folder ", QuotedPath(platform::CurrentFolder())});
}

void LogDriveSearched(RunLog& log, const DriveSearched& drive) {
    const std::string found = drive.result ? *drive.result : std::string();
    log.Line({"searched ", drive.drive, " in ", Decimal(drive.milliseconds), " ms, ",
              Decimal(drive.foldersWalked), " folders walked", drive.result ? ", found " : "",
              drive.result ? QuotedPath(found) : LogText("")});
    if (!drive.outOfReach.empty())
        log.Line({"passed over, out of reach: no path the 8-bit file functions can open leads "
                  "there (a name the code page cannot give, and no short name for it):"},
                 drive.outOfReach);
}

// The search runs on a thread of its own while this one looks at its queue, shows where the
// search is (not in an unattended run), and stops where it is once the program is ending, or
// once one of the update's files is found not to be the one bound: nothing will be copied.
void Locate(UpdateInteraction& ui, RunLog& log, std::atomic<bool>& stop,
            const UpdateRequest& request) {
    const bool unattended = request.unattended;
    const HeldSources* sources = request.sources;
    SearchProgress progress;
    auto driveSearched = [&](const DriveSearched& drive) {
        LogDriveSearched(log, drive);
        progress.DriveSearched(drive.foldersWalked);
    };
    auto folderWalked = [&](const std::wstring& folder, unsigned walked) {
        progress.FolderWalked(folder, walked);
    };
    const auto showProgress = [&] {
        std::wstring folder;
        unsigned walked = 0;
        if (!unattended && progress.Take(folder, walked)) ui.ShowSearchProgress(folder, walked);
    };
    platform::RunOnWorkThread(
        [&] {
            LocateInstallation(
                driveSearched, [&] { return stop.load() || (sources && sources->Failed()); },
                unattended ? FolderWalkedHandler() : folderWalked);
        },
        [&] {
            ui.LookAtQueue();
            showProgress();
            if (ui.Ending()) stop = true;
        });
    // A walk quicker than the first look at the queue (or this thread kept waiting by a busy
    // machine) still shows where it ended.
    showProgress();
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
              QuotedPath(folder), ": failed, code ", Decimal(code)});
    ui.LaunchFailed(program, code);
}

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
                            : Joined({", a step still running after ",
                                      Decimal(kSessionEndWaitMs).Text(), " ms"})});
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
    Locate(ui, log, stopSearch, request);
    if (ui.Ending()) return Stopped(ui, log, "stopped after the search");
    if (request.sources && request.sources->Failed())
        return AwaitUpdateFilesCheck(ui, log, BoundFilesOfThisProgram(), request, *request.sources);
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
    // record of the installation. A device's path names no folder: its targets would be
    // written in place.
    const bool device = IsDevicePath(InstallPath);
    if (!device && !IsBlank(InstallPath)) return std::nullopt;
    log.Line({device ? "a device path, not a folder" : "no folder given", ": nothing changed"});
    ui.CloseStatus();
    device ? ui.ReportDevicePath(InstallPath) : ui.ReportNoFolderGiven();
    return UpdateResult{UpdateEnd::NoFolderGiven, 0};
}

bool CopiesIntoTheInstallation(const CopyStep& step) {
    return step.folder == TargetFolder::Installation;
}

// The last of the installation's files: after it they take their names together.
bool EndsTheSet(int number) {
    for (int after = number; after < static_cast<int>(std::size(kCopyPlan)); ++after)
        if (CopiesIntoTheInstallation(kCopyPlan[after])) return false;
    return true;
}

// The eight copies. False when the program is ending: the copies stopped before a step.
bool CopyThePlan(UpdateInteraction& ui, RunLog& log, const UpdateRequest& request,
                 UpdateResult& result, bool& noneIntoTheInstallation) {
    FileCopies copies(log, request.mayScheduleRestart, request.machineWide, request.unattended,
                      request.sources);
    int number = 0;
    int installationCopies = 0;
    int installationCopiesFailed = 0;
    for (const CopyStep& step : kCopyPlan) {
        const StepEnd end = RunCopyStep(ui, log, copies, step, ++number, request);
        if (end == StepEnd::Stopped) {
            Stopped(ui, log, Joined({"stopped before copy ", Decimal(number).Text()}));
            return false;
        }
        if (end == StepEnd::PassedOver) ++result.copiesPassedOver;
        if (!CopiesIntoTheInstallation(step)) continue;
        ++installationCopies;
        if (end == StepEnd::PassedOver) {
            ++installationCopiesFailed;
            copies.PassedOver(number);
        }
        if (!EndsTheSet(number)) continue;
        const int kept =
            static_cast<int>(OnWorkThread(ui, [&] { return DWORD(copies.FinishSet()); }));
        result.copiesPassedOver += kept;
        installationCopiesFailed += kept;
    }
    result.restartPending = copies.RestartPending();
    noneIntoTheInstallation = installationCopiesFailed >= installationCopies;
    return true;
}

// The completion dialog, then the product. When files wait for the restart, the user is told
// first, and the dialog's steps are for after the restart: the product is not started now.
UpdateResult Complete(UpdateInteraction& ui, RunLog& log, const UpdateResult& result) {
    if (ui.Ending()) return Stopped(ui, log, "the completion dialog is not shown");
    if (result.restartPending) {
        log.Line({kAtTheRestart});
        ui.ReportRestartPending();
    }
    const bool cancelled = ui.ConfirmLaunch() == kConfirmCancelled;
    log.Line({cancelled ? "completion dialog: cancel" : "completion dialog: ok"});
    if (cancelled) return result;
    if (result.restartPending) {
        log.Line({"the product is not started: ", kAtTheRestart});
        return result;
    }
    if (ui.Ending()) return Stopped(ui, log, "the product is not started");
    LaunchProduct(ui, log);
    return result;
}

// While a bound program's files are held, the elevated instance reads the bytes it is handed
// through them.
class SourcesReadThrough {
public:
    SourcesReadThrough(MachineWideSteps* machine, const HeldSources* sources) : machine_(machine) {
        if (machine_) machine_->ReadSourcesThrough(sources);
    }
    ~SourcesReadThrough() {
        if (machine_) machine_->ReadSourcesThrough(nullptr);
    }
    SourcesReadThrough(const SourcesReadThrough&) = delete;
    SourcesReadThrough& operator=(const SourcesReadThrough&) = delete;

private:
    MachineWideSteps* machine_;
};

// A bound program holds the update's files from the start and checks them while the elevated
// instance is asked for and the search runs; the copies begin only once every file is known
// to be the one bound, and they read the files as held.
UpdateResult RunLoggedUpdate(UpdateInteraction& ui, RunLog& log, const UpdateRequest& given) {
    const BoundFiles& bound = BoundFilesOfThisProgram();
    LogStart(log, bound);
    if (given.unattended) log.Line({"unattended: no windows, the product is not started"});
    if (!given.sourceFolder.empty())
        log.Line({"update's files from ", QuotedPath(given.sourceFolder)});
    std::atomic<bool> stopSearch{false};
    const SessionEndStop sessionEnd(ui, log, stopSearch);
    UpdateRequest request = given;
    HeldSources sources;
    if (bound.kind != BoundFiles::Unbound) {
        if (const auto ended = HoldUpdateFiles(ui, log, bound, request, sources)) return *ended;
        request.sources = &sources;
    }
    const SourcesReadThrough readThrough(request.machineWide, request.sources);
    if (request.machineWide) StartElevatedInstance(ui, log, *request.machineWide);
    ui.SetStatusText(request.folder ? kCopyPlan[0].statusText : kLocateText);
    ui.ShowStatus();

    if (const auto ended = TakeInstallation(ui, log, request, stopSearch)) return *ended;
    if (request.sources)
        if (const auto ended = AwaitUpdateFilesCheck(ui, log, bound, request, sources))
            return *ended;

    UpdateResult result;
    bool noneIntoTheInstallation = false;
    const bool copied = CopyThePlan(ui, log, request, result, noneIntoTheInstallation);
    sources.Release();
    if (!copied) return {UpdateEnd::Stopped, 0};
    if (ui.Ending()) return Stopped(ui, log, "stopped before the record");
    // Not one file went into the folder: it is no installation of this update, and a record of
    // it would replace a good one.
    if (noneIntoTheInstallation)
        log.Line({"every copy into the installation folder failed: the record is left as it was"});
    else
        RecordInstallation(ui, log, request.machineWide);
    ui.CloseStatus();
    if (!request.unattended) return Complete(ui, log, result);
    log.Line({"done, ", Decimal(result.copiesPassedOver), " copies passed over",
              result.restartPending ? ", " : "", result.restartPending ? kAtTheRestart : "",
              "; the product is not started"});
    return result;
}

// Owned only while an update runs, so that an idle window keeps no other run out: a second
// run would copy over the files the first is copying.
std::optional<UpdateResult> TakeExclusion(UpdateInteraction& ui, platform::NamedMutex& running) {
    if (running.State() == platform::NamedMutex::Owned) return std::nullopt;
    if (running.State() == platform::NamedMutex::Elsewhere) {
        ui.ReportAlreadyRunning();
        return UpdateResult{UpdateEnd::AlreadyRunning};
    }
    RunLog log(RunLogPath);
    log.Line({"no exclusion from other runs: error ", Decimal(running.Error()), " "},
             platform::SystemErrorText(running.Error()));
    ui.ReportNoExclusion();
    return UpdateResult{UpdateEnd::NoExclusion};
}

}  // namespace

// An error the update does not expect is logged before it goes on to the caller.
UpdateResult RunUpdate(UpdateInteraction& ui, const UpdateRequest& request) {
    platform::NamedMutex running(kRunningMutexName);
    if (const auto ended = TakeExclusion(ui, running)) return *ended;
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

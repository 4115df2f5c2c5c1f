#include "engine/CopySteps.h"

#include "engine/boundary/ElevatedRules.h"
#include "engine/InstallPath.h"
#include "engine/LauncherFolder.h"
#include "platform/JoinedText.h"
#include "platform/LongPath.h"
#include "platform/SystemError.h"
#include "platform/SystemText.h"
#include "platform/WorkThread.h"

using platform::Joined;

namespace {

const char kByUsersInstance[] = " by the user's instance";

bool IsHeld(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// The system's text for its own codes; the program's own in words.
std::wstring ReasonForTheLog(DWORD error) {
    switch (error) {
        case kLinkOnThePath:
            return L"(a junction, symbolic link or mount point stands on the path: nothing is "
                   L"written through it)";
        case kFolderInTheWay:
            return L"(a folder stands where the file goes)";
        default:
            return platform::SystemErrorText(error);
    }
}

bool InTheSet(const CopyStep& step) { return step.folder == TargetFolder::Installation; }

// None when the step's folder is not to be had.
std::optional<std::string> TargetOf(const CopyStep& step, RunLog& log,
                                    const UpdateRequest& request) {
    switch (step.folder) {
        case TargetFolder::Installation:
            return Joined({InstallPath, "\\", step.target});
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

// A source named against the current folder, as a person reads its path.
std::string FullPathOf(const std::string& path) {
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    return length && length < MAX_PATH ? std::string(full, length) : path;
}

std::string SourceOf(const CopyStep& step, const UpdateRequest& request) {
    if (request.sourceFolder.empty()) return step.source;
    return Joined({request.sourceFolder, "\\", step.source});
}

// The target, or the step's own name when its folder is not to be had; the copy's error, and
// who made it.
struct Attempt {
    std::string target;
    DWORD error = 0;
    const char* by = "";
    FileCopies::Placed placed;
};

DWORD PlaceOnWorkThread(UpdateInteraction& ui, FileCopies& copies, const FileCopies::Copy& copy,
                        FileCopies::Placed& placed) {
    return OnWorkThread(ui, [&] { return copies.Place(copy, placed); });
}

// A copy that the user may not make goes to the elevated instance: c:\mark.ico, or a file of
// the installation folder when that folder holds the product. The user's own process tries
// each first, so the elevated instance writes only where the user cannot. At the restart, when
// this process may not have the system rename files, the elevated instance writes the file
// beside its target itself: it has renames scheduled only of files it wrote.
void CopyByWhoMay(UpdateInteraction& ui, RunLog& log, FileCopies& copies,
                  const UpdateRequest& request, const CopyStep& step, int number,
                  const std::string& source, bool atRestart, Attempt& attempt) {
    MachineWideSteps* machine = request.machineWide;
    attempt.by = machine ? kByUsersInstance : "";
    const FileCopies::Copy copy{number, source, attempt.target, InTheSet(step), atRestart};
    if (!atRestart || request.mayScheduleRestart || !machine) {
        attempt.error = PlaceOnWorkThread(ui, copies, copy, attempt.placed);
        const std::string folder = step.folder == TargetFolder::Installation ? InstallPath : "";
        if (!machine || attempt.error != ERROR_ACCESS_DENIED ||
            !ElevatedInstanceMayCopy(number - 1, folder))
            return;
        log.Line({"copy ", Decimal(number), attempt.by, ": error ", Decimal(attempt.error),
                  " (access denied): handed over"});
    }
    attempt.by = kByElevatedInstance;
    attempt.error = OnWorkThread(ui, [&] { return copies.PlaceByElevated(copy); });
}

Attempt TryCopy(UpdateInteraction& ui, RunLog& log, FileCopies& copies, const CopyStep& step,
                int number, const std::string& source, const UpdateRequest& request) {
    const Decimal copy(number);
    Attempt attempt;
    const std::optional<std::string> target = TargetOf(step, log, request);
    if (!target) {
        log.Line({"copy ", copy, " ", QuotedPath(source), ": no folder to copy to"});
        attempt.target = step.target;
        attempt.error = kDesktopFolderUnknown;
        return attempt;
    }
    attempt.target = *target;
    CopyByWhoMay(ui, log, copies, request, step, number, source, false, attempt);
    const bool failed = attempt.error != 0;
    const char* done = attempt.placed.waitsAlready ? ": waits for the restart already"
                       : attempt.placed.upToDate   ? ": already up to date"
                                                   : ": ok";
    log.Line({"copy ", copy, " ", QuotedPath(source), " to ", QuotedPath(*target), attempt.by,
              !failed ? done : ": error ", failed ? LogText(Decimal(attempt.error)) : LogText(""),
              failed ? " " : ""},
             failed ? ReasonForTheLog(attempt.error) : std::wstring());
    if (!failed && attempt.placed.busyMs)
        log.Line({"copy ", copy, " ", Quoted(step.source), ": busy ",
                  Decimal(attempt.placed.busyMs), " ms, then ok"});
    if (attempt.placed.sourceHeld)
        log.Line({"copy ", copy, ": the update's file is held: ", QuotedPath(FullPathOf(source))});
    return attempt;
}

void LogHolders(RunLog& log, int number, const platform::FileHolders& holders) {
    for (UINT at = 0; at < holders.count; ++at) {
        const platform::FileHolder& holder = holders.listed[at];
        log.Line({"copy ", Decimal(number), ": held by ", platform::InSystemCodePage(holder.name),
                  " (process ", Decimal(holder.processId), ")"});
    }
}

// By CopyAnswer: Retry, Skip, AtRestart.
const char* const kAnswerTexts[] = {": retry", ": skip", ": at the next start of Windows"};

}  // namespace

DWORD OnWorkThread(UpdateInteraction& ui, platform::FunctionRef<DWORD()> job) {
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
    log.Line({"elevated instance not started: ", "error ", Decimal(error), " "},
             platform::SystemErrorText(error));
}

StepEnd RunCopyStep(UpdateInteraction& ui, RunLog& log, FileCopies& copies, const CopyStep& step,
                    int number, const UpdateRequest& request) {
    ui.SetStatusText(step.statusText);
    if (ui.Ending()) return StepEnd::Stopped;
    const std::string source = SourceOf(step, request);
    for (;;) {
        const Attempt attempt = TryCopy(ui, log, copies, step, number, source, request);
        if (!attempt.error) return StepEnd::Copied;
        if (ui.Ending()) return StepEnd::Stopped;
        CopyFailure failure{source, attempt.target, attempt.error, {}, false};
        if (attempt.placed.sourceHeld) {
            // Told by its own path and holders: the restart cannot help a held source.
            failure.target = FullPathOf(source);
            failure.holders = attempt.placed.holders;
            LogHolders(log, number, failure.holders);
        } else if (IsHeld(attempt.error)) {
            failure.holders = attempt.placed.holders;
            LogHolders(log, number, failure.holders);
            // The system schedules no rename on a share, and other PCs may hold the file there.
            failure.restartOffered =
                !platform::IsOnNetwork(platform::LongPathOf(attempt.target)) &&
                (request.mayScheduleRestart || copies.ElevatedMaySchedule(number));
        }
        const CopyAnswer answer = ui.CopyFailed(failure);
        log.Line({"copy ", Decimal(number), kAnswerTexts[static_cast<int>(answer)]});
        if (answer == CopyAnswer::Skip) return StepEnd::PassedOver;
        if (ui.Ending()) return StepEnd::Stopped;
        if (answer == CopyAnswer::AtRestart && failure.restartOffered) {
            Attempt later;
            later.target = attempt.target;
            CopyByWhoMay(ui, log, copies, request, step, number, source, true, later);
            if (later.error)
                log.Line({"copy ", Decimal(number), " for the restart", later.by, ": error ",
                          Decimal(later.error)});
            return later.error ? StepEnd::PassedOver : StepEnd::Copied;
        }
        if (attempt.by == kByElevatedInstance && !request.machineWide->Running())
            StartElevatedInstance(ui, log, *request.machineWide);
    }
}

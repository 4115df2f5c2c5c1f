#include "engine/FileCopies.h"

#include "engine/CopyPlan.h"
#include "engine/InstallPath.h"
#include "engine/UpdateInteraction.h"
#include "engine/boundary/ElevatedRules.h"
#include "platform/FileBytes.h"
#include "platform/JoinedText.h"
#include "platform/LongPath.h"
#include "platform/BusyRetry.h"
#include "platform/FileByHandle.h"
#include "platform/OpenFile.h"
#include "platform/SystemText.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool IsHeldError(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// The long path's folder and the name in it.
bool Split(const std::wstring& path, std::wstring& folder, std::wstring& name) {
    const size_t slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos || slash + 1 >= path.size()) return false;
    folder = path.substr(0, slash);
    name = path.substr(slash + 1);
    return true;
}

bool HoldsSameBytes(const HeldFolder& folder, const std::wstring& name, HANDLE bytes) {
    const platform::OpenFile target(folder.OpenPlainFile(name, GENERIC_READ, kShareAll));
    return target.IsOpen() && platform::SameBytes(bytes, target.Handle());
}

// The target holds the source's bytes. One that another program holds sharing nothing, as the
// running product may, cannot be read: its size and time of writing are the source's then (each
// copy gives its target the source's time).
bool IsUpToDate(const HeldFolder& folder, const std::wstring& name, HANDLE source) {
    const platform::OpenFile target(folder.OpenPlainFile(name, GENERIC_READ, kShareAll));
    if (target.IsOpen()) return platform::SameBytes(source, target.Handle());
    if (GetLastError() != ERROR_SHARING_VIOLATION) return false;
    LARGE_INTEGER size = {};
    FILETIME written = {};
    ULONGLONG targetSize = 0;
    FILETIME targetWritten = {};
    return GetFileSizeEx(source, &size) && GetFileTime(source, nullptr, nullptr, &written) &&
           platform::SizeAndTimeOf(folder.PathOf(name), targetSize, targetWritten) &&
           targetSize == static_cast<ULONGLONG>(size.QuadPart) &&
           CompareFileTime(&written, &targetWritten) == 0;
}

// 0 when the target may be replaced or is missing; ERROR_SHARING_VIOLATION when another
// program holds it so that its replacement would be refused (any open that does not let others
// delete it, also a DOS program's deny-none open, which shares reading and writing; a reader
// that shares deleting does not stop it); else why this process may not replace it (a
// read-only mark is no refusal: it is cleared for the rename and set again after it). A link by
// the target's name is replaced, itself, and what it leads to is left as it is.
DWORD RefusalOf(const HeldFolder& folder, const std::wstring& name) {
    switch (folder.KindOf(name)) {
        case EntryKind::Missing:
        case EntryKind::Link:
            return 0;
        case EntryKind::Folder:
            return kFolderInTheWay;
        case EntryKind::File:
            break;
        case EntryKind::Unknown:
            return GetLastError() ? GetLastError() : ERROR_ACCESS_DENIED;
    }
    if (const DWORD held = folder.HolderRefusesReplacing(name)) return held;
    const DWORD marks = folder.MarksOf(name);
    const DWORD access = (marks & FILE_ATTRIBUTE_READONLY) ? FILE_WRITE_ATTRIBUTES : GENERIC_WRITE;
    const platform::OpenFile probe(folder.OpenPlainFile(name, access, kShareAll));
    return probe.IsOpen() ? 0 : GetLastError();
}

// A refused hold is told by what stands in the way.
DWORD HoldRefusal(DWORD error) {
    return error == ERROR_REPARSE_TAG_MISMATCH ? kLinkOnThePath : error;
}

}  // namespace

DWORD FileCopies::HoldFolderOf(const std::string& target, HeldFolder& folder, std::wstring& name) {
    const std::wstring path = platform::LongPathOf(target);
    std::wstring folderPath;
    if (path.empty()) return GetLastError() ? GetLastError() : ERROR_BAD_PATHNAME;
    if (!Split(path, folderPath, name)) return ERROR_BAD_PATHNAME;
    const bool isInstallation = &folder == &installation_;
    if (isInstallation && folder.IsHeld() && folderPath == installationPath_) return 0;
    // An elevated process writes with more rights than the folder's other users.
    const DWORD error = folder.Hold(folderPath, !mayScheduleRestart_);
    if (isInstallation) installationPath_ = error ? std::wstring() : folderPath;
    return HoldRefusal(error);
}

void FileCopies::RemoveLeftovers(int number, const HeldFolder& folder, const std::wstring& name) {
    std::vector<std::wstring> left;
    folder.RemoveLeftovers(name, left);
    for (const std::wstring& entry : left)
        log_.Line(
            {"copy ", Decimal(number), ": left as it is, a link or a folder: ",
             QuotedPath(platform::InSystemCodePage(platform::PlainPathOf(folder.PathOf(entry))))});
}

// A file busy for a moment is waited for, up to a bound for each file: a retry of the step
// after a file really held waits no more.
DWORD FileCopies::Place(const Copy& copy, Placed& placed) {
    placed = Placed();
    DWORD& busySpent = busySpent_[copy.number];
    const auto whileBusy = [&](platform::FunctionRef<DWORD()> operation) {
        const DWORD left =
            busySpent < platform::kBusyLimitMs ? platform::kBusyLimitMs - busySpent : 0;
        DWORD busy = 0;
        const DWORD error = platform::WhileBusy(operation, left, busy);
        busySpent += busy;
        placed.busyMs += busy;
        return error;
    };
    const std::wstring source = platform::LongPathOf(copy.source);
    HANDLE opened = INVALID_HANDLE_VALUE;
    const DWORD sourceError = whileBusy([&] {
        opened = OpenedSource(sources_, copy.number - 1, copy.source);
        return opened == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    });
    const platform::OpenFile from(opened);
    if (sourceError) {
        placed.sourceHeld = IsHeldError(sourceError);
        if (placed.sourceHeld) placed.holders = platform::HoldersOf(source);
        return sourceError;
    }
    HeldFolder single;
    HeldFolder& folder = copy.inSet ? installation_ : single;
    std::wstring name;
    if (const DWORD error = HoldFolderOf(copy.target, folder, name)) return error;
    RemoveLeftovers(copy.number, folder, name);
    const HeldFolder::Waiting waiting = folder.WaitingFor(name);
    earlierRenames_ = earlierRenames_ || (copy.inSet && waiting.any);
    if (!copy.atRestart) {
        if (waiting.any
                ? !waiting.last.empty() && HoldsSameBytes(folder, waiting.last, from.Handle())
                : IsUpToDate(folder, name, from.Handle())) {
            placed.upToDate = true;
            placed.waitsAlready = waiting.any;
            if (waiting.any) restartPending_ = true;
            if (copy.inSet && !waiting.any) ++upToDate_;
            return 0;
        }
        if (const DWORD refusal = whileBusy([&] { return RefusalOf(folder, name); })) {
            if (IsHeldError(refusal)) placed.holders = platform::HoldersOf(folder.PathOf(name));
            return refusal;
        }
    }
    Member member;
    member.number = copy.number;
    member.name = name;
    member.source = copy.source;
    // What lands first at the restart is what this file must look like then.
    member.replaced = waiting.any ? waiting.last : name;
    if (const DWORD error = folder.WriteBeside(
            name, member.replaced,
            [&](HANDLE to) { return platform::CopyBytes(from.Handle(), to); }, member.beside))
        return error;
    if (copy.inSet) {
        setAtRestart_ = setAtRestart_ || copy.atRestart;
        set_.push_back(std::move(member));
        return 0;
    }
    // Not one of the set: it takes its name now, or at the restart on its own, after what
    // waits for it.
    DWORD error = 0;
    if (copy.atRestart || (waiting.any && mayScheduleRestart_)) {
        error = Schedule(folder, member);
        Logged(member.number,
               error ? ": not scheduled, old: error " : ": at the next start of Windows", error);
        if (!error) restartPending_ = true;
    } else {
        error = whileBusy([&] { return TakeName(folder, member); });
        if (IsHeldError(error)) placed.holders = platform::HoldersOf(folder.PathOf(name));
    }
    if (error) folder.Remove(member.beside);
    return error;
}

DWORD FileCopies::PlaceByElevated(const Copy& copy) {
    const int step = copy.number - 1;
    if (!copy.inSet && !copy.atRestart) return machine_->Copy(step, InstallPath, copy.source);
    if (const DWORD error = machine_->WriteBeside(step, InstallPath, copy.source)) return error;
    Member member;
    member.number = copy.number;
    member.source = copy.source;
    member.byElevated = true;
    if (copy.inSet) {
        std::wstring folderPath;
        Split(platform::LongPathOf(copy.target), folderPath, member.name);
        setAtRestart_ = setAtRestart_ || copy.atRestart;
        set_.push_back(std::move(member));
        return 0;
    }
    const DWORD error = machine_->TakeName(step, true);
    Logged(member.number, error ? ": not scheduled, old: error " : ": at the next start of Windows",
           error);
    if (!error) restartPending_ = true;
    return error ? ERROR_ACCESS_DENIED : 0;
}

bool FileCopies::ElevatedMaySchedule(int number) const {
    const int step = number - 1;
    const std::string folder =
        kCopyPlan[step].folder == TargetFolder::Installation ? InstallPath : std::string();
    return machine_ && machine_->Running() && ElevatedInstanceMayCopy(step, folder) &&
           machine_->WouldTake(step, InstallPath);
}

DWORD FileCopies::TakeName(HeldFolder& folder, Member& member) {
    if (member.byElevated) return machine_->TakeName(member.number - 1, false);
    return folder.TakeName(member.beside, member.name);
}

bool FileCopies::MaySchedule(const Member& member) const {
    if (member.byElevated) return true;
    if (mayScheduleRestart_) return !platform::IsOnNetwork(installationPath_);
    return ElevatedMaySchedule(member.number);
}

// A file this process wrote but may not have scheduled is written again by the elevated
// instance, which has renames scheduled only of files it wrote itself.
DWORD FileCopies::Schedule(HeldFolder& folder, Member& member) {
    if (!member.byElevated && mayScheduleRestart_)
        return folder.TakeNameAtRestart(member.beside, member.name, member.replaced);
    if (!member.byElevated) {
        // Whether it would take the file was asked before; it refuses what it would not.
        if (!machine_) return ERROR_ACCESS_DENIED;
        folder.Remove(member.beside);
        member.byElevated = true;
        log_.Line({"copy ", Decimal(member.number), ": handed over for the restart"});
        if (const DWORD error =
                machine_->WriteBeside(member.number - 1, InstallPath, member.source))
            return error;
    }
    return machine_->TakeName(member.number - 1, true);
}

void FileCopies::LogBusy(const Member& member, DWORD busyMs) {
    log_.Line({"copy ", Decimal(member.number), " ", Quoted(platform::InSystemCodePage(member.name)),
               ": busy ", Decimal(busyMs), " ms, then ok"});
}

void FileCopies::Logged(int number, const char* what, DWORD error) {
    log_.Line({"copy ", Decimal(number), what, error ? LogText(Decimal(error)) : LogText("")});
}

// Every member from first on waits for the restart; one the system refuses keeps its old
// bytes. Gives how many were refused.
int FileCopies::ScheduleFrom(size_t first) {
    int refused = 0;
    for (size_t at = first; at < set_.size(); ++at) {
        Member& member = set_[at];
        const DWORD error = Schedule(installation_, member);
        Logged(member.number,
               error ? ": not scheduled, old: error " : ": at the next start of Windows", error);
        if (!error) {
            restartPending_ = true;
            continue;
        }
        ++refused;
        // The elevated instance removes what it wrote once it is refused.
        installation_.Remove(member.beside);
    }
    return refused;
}

// None of the set takes its name: what was written beside is removed, and the log says why.
int FileCopies::KeepAsItWas(const char* why) {
    log_.Line({why, ": the installation was left as it was"});
    for (Member& member : set_) {
        Logged(member.number, ": old", 0);
        // What the elevated instance wrote it removes at its end.
        installation_.Remove(member.beside);
    }
    const int kept = static_cast<int>(set_.size());
    set_.clear();
    return kept;
}

// A rename failed part way: the rest wait for the restart where they may; else they are
// removed, and the log names which of the set are new and which old. The lines before the
// renames and before their scheduling tell, in the log of a run ended part way, where it ended.
int FileCopies::FinishSet() {
    if (keepTheSetWhole_ && !passedOver_.empty()) {
        std::string why = "copy";
        for (int number : passedOver_) why += " " + std::to_string(number);
        return KeepAsItWas(platform::Joined({why, " passed over"}).c_str());
    }
    if (set_.empty()) return 0;
    bool schedulable = true;
    for (const Member& member : set_) schedulable = schedulable && MaySchedule(member);
    if (earlierRenames_) {
        if (!schedulable)
            return KeepAsItWas(
                "renames of an earlier run wait for the restart, and this run's cannot be "
                "scheduled after them");
        log_.Line({"renames of an earlier run wait for the restart: this run's come after them"});
        setAtRestart_ = true;
    } else if (upToDate_ > 0) {
        log_.Line({"the installation's files were mixed: ", Decimal(upToDate_),
                   " held these bytes already; the others take them now"});
    }
    // A rename refused part way would leave the set mixed until the restart: a target another
    // program still has open, in any way, once the wait for it is spent, sends the whole set
    // there (a file system that renames over a file its reader lets others delete would have
    // taken it; one that does not would refuse it).
    if (!setAtRestart_ && schedulable) {
        for (const Member& member : set_) {
            if (member.byElevated) continue;
            DWORD busy = 0;
            const DWORD held = platform::WhileBusy(
                [&] { return installation_.HeldByAnother(member.name); }, platform::kBusyLimitMs,
                busy);
            if (!held) {
                if (busy) LogBusy(member, busy);
                continue;
            }
            Logged(member.number, ": held at the set's end: error ", held);
            setAtRestart_ = true;
            break;
        }
    }
    const Decimal renames(set_.size());
    size_t renamed = 0;
    if (!setAtRestart_)
        log_.Line({"the installation's files take their names: ", renames, " renames"});
    for (; !setAtRestart_ && renamed < set_.size(); ++renamed) {
        Member& member = set_[renamed];
        DWORD busy = 0;
        const DWORD error = platform::WhileBusy([&] { return TakeName(installation_, member); },
                                                platform::kBusyLimitMs, busy);
        if (error) {
            Logged(member.number, ": rename failed: error ", error);
            break;
        }
        if (busy) LogBusy(member, busy);
    }
    int kept = 0;
    if (renamed < set_.size()) {
        schedulable = true;
        for (size_t at = renamed; at < set_.size(); ++at)
            schedulable = schedulable && MaySchedule(set_[at]);
        if (schedulable) {
            log_.Line({"the installation's files take their names at the next start of Windows: ",
                       Decimal(set_.size() - renamed), " renames"});
            kept = ScheduleFrom(renamed);
        } else {
            for (size_t at = 0; at < set_.size(); ++at) {
                Logged(set_[at].number, at < renamed ? ": new" : ": old", 0);
                // What the elevated instance wrote it removes at its end.
                if (at >= renamed) installation_.Remove(set_[at].beside);
            }
            kept = static_cast<int>(set_.size() - renamed);
        }
    } else {
        log_.Line({"the installation's files took their names"});
    }
    set_.clear();
    return kept;
}

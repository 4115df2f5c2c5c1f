#include "engine/FileCopies.h"

#include "engine/CopyPlan.h"
#include "engine/boundary/ElevatedRules.h"
#include "engine/InstallPath.h"
#include "platform/FileHolders.h"
#include "platform/JoinedText.h"
#include "platform/LongPath.h"
#include "platform/OpenFile.h"
#include "platform/PendingRenames.h"
#include "platform/SystemError.h"
#include "platform/WholeFileReplace.h"

namespace {

// The name a rename pending from an earlier run takes from: that run's bytes are replaced by
// this run's, whatever the target holds now.
bool RenamePendingFor(const std::wstring& target) {
    return platform::RenameIsPending(platform::Joined({target, L".updating"}), target);
}

}  // namespace

DWORD FileCopies::Place(const Copy& copy, Placed& placed) {
    placed = Placed();
    std::wstring target = platform::LongPathOf(copy.target);
    if (target.empty()) return GetLastError();
    const platform::OpenFile from(OpenedSource(sources_, copy.number - 1, copy.source));
    if (!from.IsOpen()) return GetLastError();
    if (!copy.atRestart) {
        if (!RenamePendingFor(target) && platform::HoldsSameBytes(from.Handle(), target)) {
            placed.upToDate = true;
            return 0;
        }
        if (const DWORD refusal = platform::RefusalOf(target)) {
            if (refusal == ERROR_SHARING_VIOLATION || refusal == ERROR_LOCK_VIOLATION)
                placed.holders = platform::HoldersOf(target);
            return refusal;
        }
    }
    std::wstring beside;
    if (const DWORD error = platform::WriteBeside(from.Handle(), target, beside)) {
        placed.inTheWay = !beside.empty();
        return error;
    }
    Member& member = set_[count_++];
    member = {copy.number, std::move(target), std::move(beside), copy.source};
    if (copy.inSet) {
        setAtRestart_ = setAtRestart_ || copy.atRestart;
        return 0;
    }
    // Not one of the set: it takes its name now, or at the restart on its own.
    DWORD error = 0;
    if (copy.atRestart)
        error = ScheduleFrom(count_ - 1) ? ERROR_ACCESS_DENIED : 0;
    else if ((error = platform::TakeTargetsName(member.beside, member.target)))
        platform::RemoveBeside(member.beside);
    --count_;
    return error;
}

DWORD FileCopies::PlaceByElevated(const Copy& copy) {
    const int step = copy.number - 1;
    if (!copy.inSet && !copy.atRestart) return machine_->Copy(step, InstallPath, copy.source);
    if (const DWORD error = machine_->WriteBeside(step, InstallPath, copy.source)) return error;
    set_[count_++] = {copy.number, platform::LongPathOf(copy.target), {}, copy.source};
    if (copy.inSet) {
        setAtRestart_ = setAtRestart_ || copy.atRestart;
        return 0;
    }
    const DWORD error = ScheduleFrom(count_ - 1) ? ERROR_ACCESS_DENIED : 0;
    --count_;
    return error;
}

bool FileCopies::ElevatedMaySchedule(int number) const {
    const int step = number - 1;
    const std::string folder =
        kCopyPlan[step].folder == TargetFolder::Installation ? InstallPath : std::string();
    return machine_ && machine_->Running() && ElevatedInstanceMayCopy(step, folder) &&
           machine_->WouldTake(step, InstallPath);
}

DWORD FileCopies::TakeName(const Member& member) {
    if (member.beside.empty()) return machine_->TakeName(member.number - 1, false);
    return platform::TakeTargetsName(member.beside, member.target);
}

bool FileCopies::MaySchedule(const Member& member) const {
    if (member.beside.empty()) return true;
    if (mayScheduleRestart_) return !platform::IsOnNetwork(member.target);
    return ElevatedMaySchedule(member.number);
}

// A file this process wrote but may not have scheduled is written again by the elevated
// instance, which has renames scheduled only of files it wrote itself.
DWORD FileCopies::Schedule(Member& member) {
    if (!member.beside.empty() && mayScheduleRestart_)
        return platform::TakeTargetsNameAtRestart(member.beside, member.target);
    if (!member.beside.empty()) {
        // Whether it would take the file was asked before; it refuses what it would not.
        if (!machine_) return ERROR_ACCESS_DENIED;
        platform::RemoveBeside(member.beside);
        member.beside.clear();
        log_.Line({"copy ", Decimal(member.number), ": handed over for the restart"});
        if (const DWORD error =
                machine_->WriteBeside(member.number - 1, InstallPath, member.source))
            return error;
    }
    return machine_->TakeName(member.number - 1, true);
}

void FileCopies::Logged(int number, const char* what, DWORD error) {
    log_.Line({"copy ", Decimal(number), what, error ? LogText(Decimal(error)) : LogText("")});
}

// Every member from first on waits for the restart; one the system refuses keeps its old
// bytes. Gives how many were refused.
int FileCopies::ScheduleFrom(size_t first) {
    int refused = 0;
    for (size_t at = first; at < count_; ++at) {
        Member& member = set_[at];
        const DWORD error = Schedule(member);
        Logged(member.number,
               error ? ": not scheduled, old: error " : ": at the next start of Windows", error);
        if (!error) {
            restartPending_ = true;
            continue;
        }
        ++refused;
        // The elevated instance removes what it wrote once it is refused.
        platform::RemoveBeside(member.beside);
    }
    return refused;
}

// A rename failed part way: the rest wait for the restart where they may; else they are
// removed, and the log names which of the set are new and which old.
int FileCopies::FinishSet() {
    size_t renamed = 0;
    for (; !setAtRestart_ && renamed < count_; ++renamed) {
        const Member& member = set_[renamed];
        const DWORD error = TakeName(member);
        if (error) {
            Logged(member.number, ": rename failed: error ", error);
            break;
        }
    }
    int kept = 0;
    if (renamed < count_) {
        bool schedulable = true;
        for (size_t at = renamed; at < count_; ++at)
            schedulable = schedulable && MaySchedule(set_[at]);
        if (schedulable) {
            kept = ScheduleFrom(renamed);
        } else {
            for (size_t at = 0; at < count_; ++at) {
                Logged(set_[at].number, at < renamed ? ": new" : ": old", 0);
                // What the elevated instance wrote it removes at its end.
                if (at >= renamed) platform::RemoveBeside(set_[at].beside);
            }
            kept = static_cast<int>(count_ - renamed);
        }
    } else if (count_) {
        log_.Line({"the installation's files took their names"});
    }
    count_ = 0;
    return kept;
}

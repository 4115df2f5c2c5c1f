#include "engine/FileCopies.h"

#include "platform/FileHolders.h"
#include "platform/JoinedText.h"
#include "platform/LongPath.h"
#include "platform/PendingRenames.h"
#include "platform/SystemError.h"
#include "platform/SystemText.h"
#include "platform/WholeFileReplace.h"

namespace {

class Source {
public:
    explicit Source(const std::string& path)
        : file_(platform::OpenSource(platform::LongPathOf(path))) {}
    ~Source() {
        if (IsOpen()) CloseHandle(file_);
    }
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
    bool IsOpen() const { return file_ != INVALID_HANDLE_VALUE; }
    platform::NewBytes Bytes() const {
        platform::NewBytes bytes;
        bytes.file = file_;
        return bytes;
    }

private:
    HANDLE file_;
};

// A device (\\.\NAME: a pipe, a port) has no folder to hold a file beside it.
bool IsDevice(const std::wstring& path) { return path.compare(0, 4, L"\\\\.\\") == 0; }

// The name a rename pending from an earlier run takes from: that run's bytes are replaced by
// this run's, whatever the target holds now.
bool RenamePendingFor(const std::wstring& target) {
    return platform::RenameIsPending(platform::Joined({target, L".updating"}), target);
}

std::string Shown(const std::wstring& longPath) {
    const size_t skip = longPath.compare(0, 4, L"\\\\?\\") == 0 ? 4 : 0;
    return platform::InSystemCodePage(std::wstring_view(longPath).substr(skip));
}

}  // namespace

FileCopies::~FileCopies() {
    for (const Member& member : set_) platform::RemoveBeside(member.beside);
}

DWORD FileCopies::Place(int number, const std::string& source, const std::string& target,
                        bool inSet, bool& upToDate, std::string& inTheWay) {
    upToDate = false;
    const std::wstring longTarget = platform::LongPathOf(target);
    if (longTarget.empty()) return GetLastError();
    const Source from(source);
    if (!from.IsOpen()) return GetLastError();
    if (IsDevice(longTarget)) return platform::ReplaceFileWhole(from.Bytes(), longTarget);
    if (!RenamePendingFor(longTarget) && platform::HoldsSameBytes(from.Bytes(), longTarget)) {
        upToDate = true;
        return 0;
    }
    if (const DWORD refusal = platform::RefusalOf(longTarget)) return refusal;
    std::wstring beside;
    if (const DWORD error = platform::WriteBeside(from.Bytes(), longTarget, beside)) {
        if (!beside.empty()) inTheWay = Shown(beside);
        return error;
    }
    if (inSet) {
        set_.push_back({number, longTarget, beside});
        return 0;
    }
    const DWORD renamed = platform::TakeTargetsName(beside, longTarget);
    if (renamed) platform::RemoveBeside(beside);
    return renamed;
}

DWORD FileCopies::PlaceAtRestart(int number, const std::string& source, const std::string& target,
                                 bool inSet) {
    const std::wstring longTarget = platform::LongPathOf(target);
    const Source from(source);
    if (!from.IsOpen()) return GetLastError();
    std::wstring beside;
    if (const DWORD error = platform::WriteBeside(from.Bytes(), longTarget, beside)) return error;
    if (inSet) {
        set_.push_back({number, longTarget, beside});
        setAtRestart_ = true;
        return 0;
    }
    const DWORD error = platform::TakeTargetsNameAtRestart(beside, longTarget);
    if (error) return platform::RemoveBeside(beside), error;
    restartPending_ = true;
    log_.Line({"copy ", Decimal(number), ": takes its name at the next start of Windows"});
    return 0;
}

bool FileCopies::RestartOffered(const std::string& target) const {
    return mayScheduleRestart_ && !platform::IsOnNetwork(platform::LongPathOf(target));
}

// Every member from first on waits for the restart; one the system refuses keeps its old
// bytes. Gives how many were refused.
int FileCopies::ScheduleFrom(size_t first) {
    int refused = 0;
    for (size_t at = first; at < set_.size(); ++at) {
        const Member& member = set_[at];
        const DWORD error = platform::TakeTargetsNameAtRestart(member.beside, member.target);
        if (!error) {
            restartPending_ = true;
            log_.Line(
                {"copy ", Decimal(member.number), ": takes its name at the next start of Windows"});
            continue;
        }
        ++refused;
        log_.Line({"copy ", Decimal(member.number), ": the restart's rename not scheduled: error ",
                   Decimal(error), " "},
                  platform::SystemErrorText(error));
        platform::RemoveBeside(member.beside);
    }
    return refused;
}

void FileCopies::LogSetState(size_t renamed) {
    std::string changed, unchanged;
    for (size_t at = 0; at < set_.size(); ++at)
        (at < renamed ? changed : unchanged) += platform::Joined({" ", Shown(set_[at].target)});
    log_.Line(
        {"the installation's files are part new, part old: new", changed, "; old", unchanged});
}

int FileCopies::FinishSet() {
    std::vector<Member> set;
    int kept = 0;
    if (setAtRestart_) {
        log_.Line(
            {"a target is held: the installation's files take their names at the next "
             "start of Windows"});
        kept = ScheduleFrom(0);
    } else {
        size_t renamed = 0;
        for (; renamed < set_.size(); ++renamed) {
            const Member& member = set_[renamed];
            const DWORD error = platform::TakeTargetsName(member.beside, member.target);
            if (!error) continue;
            log_.Line(
                {"copy ", Decimal(member.number), ": rename failed: error ", Decimal(error), " "},
                platform::SystemErrorText(error));
            break;
        }
        if (renamed < set_.size()) {
            if (RestartOffered(Shown(set_[renamed].target)))
                kept = ScheduleFrom(renamed);
            else {
                for (size_t at = renamed; at < set_.size(); ++at)
                    platform::RemoveBeside(set_[at].beside);
                kept = static_cast<int>(set_.size() - renamed);
                LogSetState(renamed);
            }
        } else if (!set_.empty()) {
            log_.Line({"the installation's files took their names"});
        }
    }
    set_.swap(set);
    return kept;
}

platform::FileHolders HoldersOf(const std::string& target) {
    return platform::HoldersOf(platform::LongPathOf(target));
}

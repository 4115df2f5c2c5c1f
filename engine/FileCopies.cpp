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
    set_.push_back({number, longTarget, beside});
    if (inSet) {
        setAtRestart_ = true;
        return 0;
    }
    // Not one of the set: scheduled now, on its own.
    const int refused = ScheduleFrom(set_.size() - 1);
    set_.pop_back();
    return refused ? ERROR_ACCESS_DENIED : 0;
}

bool FileCopies::RestartOffered(const std::string& target) const {
    return mayScheduleRestart_ && !platform::IsOnNetwork(platform::LongPathOf(target));
}

void FileCopies::Logged(int number, const char* what, DWORD error) {
    log_.Line({"copy ", Decimal(number), what, error ? LogText(Decimal(error)) : LogText(""),
               error ? " " : ""},
              error ? platform::SystemErrorText(error) : std::wstring());
}

// Every member from first on waits for the restart; one the system refuses keeps its old
// bytes. Gives how many were refused.
int FileCopies::ScheduleFrom(size_t first) {
    int refused = 0;
    for (size_t at = first; at < set_.size(); ++at) {
        const Member& member = set_[at];
        const DWORD error = platform::TakeTargetsNameAtRestart(member.beside, member.target);
        Logged(member.number,
               error ? ": not scheduled for the next start of Windows, old: error "
                     : ": takes its name at the next start of Windows",
               error);
        if (!error) {
            restartPending_ = true;
            continue;
        }
        ++refused;
        platform::RemoveBeside(member.beside);
    }
    return refused;
}

// A rename failed part way: the rest wait for the restart where they may; else they are
// removed, and the log names which of the set are new and which old.
int FileCopies::FinishSet() {
    size_t renamed = 0;
    for (; !setAtRestart_ && renamed < set_.size(); ++renamed) {
        const Member& member = set_[renamed];
        const DWORD error = platform::TakeTargetsName(member.beside, member.target);
        if (error) {
            Logged(member.number, ": rename failed: error ", error);
            break;
        }
    }
    int kept = 0;
    if (renamed < set_.size()) {
        const std::wstring& held = set_[renamed].target;
        if (mayScheduleRestart_ && !platform::IsOnNetwork(held)) {
            kept = ScheduleFrom(renamed);
        } else {
            for (size_t at = 0; at < set_.size(); ++at) {
                Logged(set_[at].number, at < renamed ? ": new" : ": old", 0);
                if (at >= renamed) platform::RemoveBeside(set_[at].beside);
            }
            kept = static_cast<int>(set_.size() - renamed);
        }
    } else if (!set_.empty()) {
        log_.Line({"the installation's files took their names"});
    }
    set_.clear();
    return kept;
}

platform::FileHolders HoldersOf(const std::string& target) {
    return platform::HoldersOf(platform::LongPathOf(target));
}

#include "engine/boundary/ElevatedBesides.h"

#include "platform/WholeFileReplace.h"

ElevatedBesides::~ElevatedBesides() {
    for (Waiting& waiting : waiting_) Remove(waiting);
}

void ElevatedBesides::Remove(Waiting& waiting) {
    if (waiting.folder && !waiting.beside.empty())
        platform::RemoveBeside(waiting.folder->LongPathOfEntry(waiting.beside));
    waiting = Waiting();
}

DWORD ElevatedBesides::Write(int step, std::unique_ptr<platform::HeldPath> folder,
                             const std::string& name, const std::string& content,
                             const FILETIME* written) {
    Waiting& waiting = waiting_[step];
    Remove(waiting);
    std::string beside;
    if (const DWORD error = folder->WriteBeside(name, content, written, beside)) return error;
    waiting = {std::move(folder), name, beside};
    return 0;
}

std::optional<DWORD> ElevatedBesides::TakeName(int step, bool atRestart) {
    if (step < 0 || step >= static_cast<int>(std::size(waiting_))) return std::nullopt;
    Waiting& waiting = waiting_[step];
    if (!waiting.folder) return std::nullopt;
    const std::wstring beside = waiting.folder->LongPathOfEntry(waiting.beside);
    const std::wstring target = waiting.folder->LongPathOfEntry(waiting.name);
    if (!atRestart) {
        const DWORD error = platform::TakeTargetsName(beside, target);
        if (!error) waiting = Waiting();
        return error;
    }
    const DWORD error = platform::TakeTargetsNameAtRestart(beside, target);
    if (error) Remove(waiting);
    waiting = Waiting();
    return error;
}

#include "engine/boundary/ElevatedBesides.h"

#include "platform/BusyRetry.h"

ElevatedBesides::~ElevatedBesides() {
    for (Waiting& waiting : waiting_) Remove(waiting);
}

void ElevatedBesides::Remove(Waiting& waiting) {
    if (waiting.folder) waiting.folder->Remove(waiting.beside);
    waiting = Waiting();
}

DWORD ElevatedBesides::Write(int step, std::unique_ptr<HeldFolder> folder, const std::wstring& name,
                             const std::string& content, const FILETIME* written) {
    Waiting& waiting = waiting_[step];
    Remove(waiting);
    // What a run ended by force left beside the target; a link or a folder there stays as it is.
    std::vector<std::wstring> leftAsTheyAre;
    folder->RemoveLeftovers(name, leftAsTheyAre);
    FileBeside beside;
    const auto write = [&](HANDLE file) -> DWORD {
        const DWORD size = static_cast<DWORD>(content.size());
        DWORD done = 0;
        if (!WriteFile(file, content.data(), size, &done, nullptr)) return GetLastError();
        if (done != size) return ERROR_HANDLE_DISK_FULL;
        if (written) SetFileTime(file, nullptr, nullptr, written);
        return 0;
    };
    // What lands first at the restart is what this file must look like then.
    const HeldFolder::Waiting earlier = folder->WaitingFor(name);
    const std::wstring replaced = earlier.any ? earlier.last : name;
    if (const DWORD error = folder->WriteBeside(name, replaced, write, beside)) return error;
    waiting.folder = std::move(folder);
    waiting.name = name;
    waiting.replaced = replaced;
    waiting.beside = std::move(beside);
    return 0;
}

std::optional<DWORD> ElevatedBesides::TakeName(int step, bool atRestart) {
    if (step < 0 || step >= static_cast<int>(std::size(waiting_))) return std::nullopt;
    Waiting& waiting = waiting_[step];
    if (!waiting.folder || !waiting.beside.IsOpen()) return std::nullopt;
    if (!atRestart) {
        // Another program's open for a moment is waited for, as the user's own renames wait.
        DWORD busy = 0;
        const DWORD error = platform::WhileBusy(
            [&] { return waiting.folder->TakeName(waiting.beside, waiting.name); },
            platform::kBusyLimitMs, busy);
        if (!error) waiting = Waiting();
        return error;
    }
    const DWORD error =
        waiting.folder->TakeNameAtRestart(waiting.beside, waiting.name, waiting.replaced);
    if (error) Remove(waiting);
    waiting = Waiting();
    return error;
}

#pragma once
#include <windows.h>

#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "engine/CopyPlan.h"
#include "engine/boundary/HeldFolder.h"

// The files the elevated instance wrote beside their targets, one per step of the plan, each
// with its folder still held and itself held open, shared with nobody, until each takes its
// target's name: now, or at the next start of Windows, by the system. The instance renames only
// what it wrote itself: a file of the user's could be changed between its check and the
// rename. What still waits at its end is removed.
class ElevatedBesides {
public:
    ElevatedBesides() = default;
    ~ElevatedBesides();
    ElevatedBesides(const ElevatedBesides&) = delete;
    ElevatedBesides& operator=(const ElevatedBesides&) = delete;

    // The bytes beside the step's target, the entry of that name in the held folder, in place
    // of what was written for the step before: 0 or the error. The new file has the target's
    // own access list, so the user, who may not change the target, may not change it either.
    DWORD Write(int step, std::unique_ptr<HeldFolder> folder, const std::wstring& name,
                const std::string& content, const FILETIME* written);
    // The file written for the step takes its target's name, now or at the restart: 0 or the
    // error. A rename refused now leaves it waiting; one the system refuses to schedule removes
    // it. nullopt when nothing was written for the step.
    std::optional<DWORD> TakeName(int step, bool atRestart);

private:
    struct Waiting {
        std::unique_ptr<HeldFolder> folder;
        std::wstring name;
        std::wstring replaced;  // what stands at the name when its rename at the restart comes
        FileBeside beside;
    };
    static void Remove(Waiting& waiting);

    Waiting waiting_[std::size(kCopyPlan)];
};

#pragma once
#include <windows.h>

#include <string>

#include "engine/HeldSources.h"
#include "engine/boundary/MachineWideSteps.h"
#include "engine/RunLog.h"
#include "platform/FileHolders.h"

// The copies of one update. The installation's six files go together: each is written beside
// its target while its step runs, and they take their names together once the last is written,
// all now or all at the next start of Windows. The icon and the launcher are replaced each on
// its own, now or at the restart. A file the user may not write is written, renamed and
// scheduled by the elevated instance, where there is one.
class FileCopies {
public:
    // mayScheduleRestart: this process may have the system rename files at the next start.
    // sources: a bound program's update files as held, which the copies read; none: by name.
    FileCopies(RunLog& log, bool mayScheduleRestart, MachineWideSteps* machine,
               const HeldSources* sources = nullptr)
        : log_(log),
          mayScheduleRestart_(mayScheduleRestart),
          machine_(machine),
          sources_(sources) {}
    // A run that stops before the set takes its names leaves its files beside, each whole or
    // cut short, for the next run to remove: a session's end may not wait for more.
    FileCopies(const FileCopies&) = delete;
    FileCopies& operator=(const FileCopies&) = delete;

    struct Copy {
        int number;
        const std::string& source;
        const std::string& target;
        bool inSet;      // one of the installation's six
        bool atRestart;  // its target is held: it waits for the next start of Windows
    };
    struct Placed {
        bool upToDate = false;          // the target holds these bytes already: nothing written
        bool inTheWay = false;          // a file beside it that could not be cleared failed it
        platform::FileHolders holders;  // of a held target, where the system can tell
    };
    // The copy: nothing when the target already holds these bytes; a member of the set is
    // written beside its target, another file replaced now. 0 or the error: a held target
    // fails with a sharing violation before anything is written. At the restart: written
    // beside whatever holds the target; a member sends the whole set there, another file is
    // scheduled on its own.
    DWORD Place(const Copy& copy, Placed& placed);
    // The same by the elevated instance: a member of the set, or a file at the restart, is
    // written beside its target there; another file is replaced now. 0 or the error.
    DWORD PlaceByElevated(const Copy& copy);
    // True when the elevated instance runs and would write the step's target and schedule its
    // rename: the user may not change that folder.
    bool ElevatedMaySchedule(int number) const;
    // Once the set's last member is written: they take their names. Gives how many of them
    // kept their old bytes where the others changed.
    int FinishSet();
    // True once a file waits for the next start of Windows.
    bool RestartPending() const { return restartPending_; }

private:
    struct Member {
        int number;
        std::wstring target;
        std::wstring beside;  // empty for one the elevated instance wrote
        std::string source;
    };
    DWORD TakeName(const Member& member);
    bool MaySchedule(const Member& member) const;
    DWORD Schedule(Member& member);
    int ScheduleFrom(size_t first);
    void Logged(int number, const char* what, DWORD error);

    RunLog& log_;
    bool mayScheduleRestart_;
    MachineWideSteps* machine_;
    const HeldSources* sources_;
    // The installation's six, and the one file of another step that waits for the restart.
    Member set_[7];
    size_t count_ = 0;
    bool setAtRestart_ = false;
    bool restartPending_ = false;
};

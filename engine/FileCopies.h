#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "engine/HeldSources.h"
#include "engine/RunLog.h"
#include "engine/boundary/HeldFolder.h"
#include "engine/boundary/MachineWideSteps.h"
#include "platform/FileHolders.h"

// The copies of one update. The installation's six files go together: each is written beside
// its target while its step runs, and they take their names together once the last is written,
// all now or all at the next start of Windows. The icon and the launcher are replaced each on
// its own, now or at the restart. A file the user may not write is written, renamed and
// scheduled by the elevated instance, where there is one. Every file is written through a held
// folder (HeldFolder): an elevated process, which writes with more rights than the folder's
// other users, takes no link on the path.
//
// Where renames of an earlier run wait for the restart, what they will put in place is what
// counts: a file they wait for is never written again, and this run's files take their names
// after them, at the restart, so that the earlier set and then this one land, each whole.
class FileCopies {
public:
    // mayScheduleRestart: this process may have the system rename files at the next start; it
    // is the elevated one. keepTheSetWhole: a member passed over keeps all six as they were (a
    // run with nobody to choose otherwise). sources: a bound program's update files as held,
    // which the copies read; none: by name.
    FileCopies(RunLog& log, bool mayScheduleRestart, MachineWideSteps* machine,
               bool keepTheSetWhole, const HeldSources* sources = nullptr)
        : log_(log),
          mayScheduleRestart_(mayScheduleRestart),
          machine_(machine),
          keepTheSetWhole_(keepTheSetWhole),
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
        bool upToDate = false;      // the target holds these bytes already: nothing written
        bool waitsAlready = false;  // what a waiting rename puts in place holds them
        bool sourceHeld = false;    // the error is the source's: another program holds it
        DWORD busyMs = 0;           // how long another program's handle held it up
        platform::FileHolders holders;  // of a held target or source, where the system can tell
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
    // rename: nobody but the machine's keepers may change that folder.
    bool ElevatedMaySchedule(int number) const;
    // A member of the set was passed over.
    void PassedOver(int number) { passedOver_.push_back(number); }
    // Once the set's last member is written: they take their names. Gives how many of them
    // kept their old bytes where they were to change.
    int FinishSet();
    // True once a file waits for the next start of Windows.
    bool RestartPending() const { return restartPending_; }

private:
    struct Member {
        int number = 0;
        std::wstring name;  // the target's, in its folder
        std::string source;
        FileBeside beside;  // not open for one the elevated instance wrote
        bool byElevated = false;
        // What stands at the target's name when this one's rename at the restart comes: the
        // file the last rename waiting for it takes from, or the target itself.
        std::wstring replaced;
    };
    DWORD HoldFolderOf(const std::string& target, HeldFolder& folder, std::wstring& name);
    void RemoveLeftovers(int number, const HeldFolder& folder, const std::wstring& name);
    DWORD TakeName(HeldFolder& folder, Member& member);
    bool MaySchedule(const Member& member) const;
    DWORD Schedule(HeldFolder& folder, Member& member);
    int ScheduleFrom(size_t first);
    int KeepAsItWas(const char* why);
    void LogBusy(const Member& member, DWORD busyMs);
    void Logged(int number, const char* what, DWORD error);

    RunLog& log_;
    bool mayScheduleRestart_;
    MachineWideSteps* machine_;
    bool keepTheSetWhole_;
    const HeldSources* sources_;
    // The installation's folder, held from its first member's copy to the set's end.
    HeldFolder installation_;
    std::wstring installationPath_;
    std::vector<Member> set_;
    std::vector<int> passedOver_;
    DWORD busySpent_[9] = {};     // by step: the time waited for brief holders so far
    int upToDate_ = 0;            // members whose targets hold their bytes now
    bool earlierRenames_ = false;  // renames of an earlier run wait for a member's target
    bool setAtRestart_ = false;
    bool restartPending_ = false;
};

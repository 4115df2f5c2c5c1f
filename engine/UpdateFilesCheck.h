#pragma once
#include <optional>
#include <string>

#include "engine/BoundFiles.h"
#include "engine/HeldSources.h"
#include "engine/RunLog.h"
#include "engine/Update.h"
#include "engine/UpdateInteraction.h"

// The check of a bound program's update files within a run. Where a file is missing, cannot be
// read, or has another size or digest than the one bound, the update ends before anything is
// written or recorded: the user is told which file (a box, or nothing under /S) and the log
// names each such file with its size and digest as bound and as found.

// The step's source as the copies name it: the bare name in the current folder, or the name in
// the folder of the update's files.
std::string SourcePathOf(const UpdateRequest& request, int step);

// At the start of the run: every source opened and held, and the check started. How the update
// ends when a file is already known not to be the bound one (missing, unreadable, or of another
// size): nothing else is done then, no elevated instance asked for, no search.
std::optional<UpdateResult> HoldUpdateFiles(UpdateInteraction& ui, RunLog& log,
                                            const BoundFiles& bound, const UpdateRequest& request,
                                            HeldSources& sources);

// Before the first copy: waits for the check, the queue looked at meanwhile. How the update ends
// when a file is not the bound one, or the program is ending.
std::optional<UpdateResult> AwaitUpdateFilesCheck(UpdateInteraction& ui, RunLog& log,
                                                  const BoundFiles& bound,
                                                  const UpdateRequest& request,
                                                  HeldSources& sources);

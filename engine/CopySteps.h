#pragma once
#include <windows.h>

#include "engine/CopyPlan.h"
#include "engine/FileCopies.h"
#include "engine/boundary/MachineWideSteps.h"
#include "engine/RunLog.h"
#include "engine/Update.h"
#include "engine/UpdateInteraction.h"
#include "platform/FunctionRef.h"

enum class StepEnd { Copied, PassedOver, Stopped };

// How the log names a step that the elevated instance made.
inline constexpr char kByElevatedInstance[] = " by the elevated instance";

// The job runs on a thread of its own while this one looks at its queue.
DWORD OnWorkThread(UpdateInteraction& ui, platform::FunctionRef<DWORD()> job);

// Asks Windows for the elevated instance of the program.
void StartElevatedInstance(UpdateInteraction& ui, RunLog& log, MachineWideSteps& machine);

// One step of the copy plan: its status text, then the copy; a failed copy is told, and the
// user runs it again, passes over it or, for a held target, lets it wait for the restart.
// Stopped when the program is ending: the step is not run.
StepEnd RunCopyStep(UpdateInteraction& ui, RunLog& log, FileCopies& copies, const CopyStep& step,
                    int number, const UpdateRequest& request);

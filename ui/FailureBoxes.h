#pragma once
#include <string>

#include "engine/UpdateInteraction.h"

// The boxes that tell the user of a step that failed, with the reason in plain words.

// A copy that failed: the target's full path and why, and the programs that hold it; Retry
// (Enter) or Skip (Escape), and for a held file that may wait, the restart.
CopyAnswer AskAboutFailedCopy(const CopyFailure& failure);

// A folder given that holds no product: the folder, and that nothing was changed.
void TellNoProductIn(const std::string& folder);

// A device path typed for the folder: the path, and that nothing was changed.
void TellDevicePath(const std::string& folder);

// A file of the update's folder that is not the one the program was made with: its path, that
// the folder is incomplete or was changed and the update is to be had again, and that nothing
// was changed.
void TellNotTheUpdatesFiles(const std::string& file);

// A launch that failed: the program's full path and why.
void TellFailedLaunch(const std::string& program, int code);

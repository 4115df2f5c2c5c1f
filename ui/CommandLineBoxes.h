#pragma once
#include "engine/CommandLine.h"

// The boxes of a windowed run that the command line calls for; no other window of the program
// is made before them.

// The options and the exit codes (/?).
void ShowCommandLineHelp();

// What is wrong with the command line: the argument at fault and why.
void TellBadCommandLine(const CommandLine& options);

// Another run of the update is under way.
void TellAlreadyRunning();

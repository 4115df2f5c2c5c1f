#pragma once
#include <string>

// Where a copy step's target lies.
enum class TargetFolder {
    Installation,  // InstallPath + "\" + name
    Fixed,         // the name is the whole path
    Desktop,       // the current user's desktop folder + "\" + name
};

struct CopyStep {
    const char* statusText;
    const char* source;  // a bare name, taken from the current folder
    TargetFolder folder;
    const char* target;
};

extern const CopyStep kCopyPlan[8];

// The product's main program: what the search looks for, and what the update starts.
extern const char* const kProductProgram;

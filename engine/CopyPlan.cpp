#include "engine/CopyPlan.h"

#include "engine/UpdateTexts.h"

// PlannedTarget splits a Fixed target at its last backslash.
const CopyStep kCopyPlan[8] = {
    {kCopyingSystemFile1, "hh", TargetFolder::Installation, "hh"},
    {kCopyingSystemFile2, "h", TargetFolder::Installation, "h"},
    {kCopyingSystemFile3, "qq", TargetFolder::Installation, "qq"},
    {kCopyingSystemFile4, "qmx.pif", TargetFolder::Installation, "qmx.pif"},
    {kCopyingSystemFile5, "mark.ico", TargetFolder::Fixed, "c:\\mark.ico"},
    {kCopyingSystemFile6, "q", TargetFolder::Installation, "q"},
    {kCopyingReportServer, "reportd.exe", TargetFolder::Installation, "reportd.exe"},
    {kCopyingLauncher, "skorel.exe", TargetFolder::Desktop, "skorel.exe"},
};

const char* const kProductProgram = "qmx.exe";

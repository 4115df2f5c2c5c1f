#include "ui/CommandLineBoxes.h"

#include <windows.h>

#include "forms/HebrewBox.h"
#include "platform/JoinedText.h"
#include "platform/SystemText.h"
#include "platform/Text1255.h"
#include "resources/WindowTexts.h"

namespace {

struct ProblemText {
    CommandLineProblem problem;
    const char* text;
};

const ProblemText kProblemTexts[] = {
    {CommandLineProblem::UnknownOption, kUnknownOption},
    {CommandLineProblem::EmptyFolder, kEmptyFolderOption},
    {CommandLineProblem::EmptyLogFile, kEmptyLogOption},
    {CommandLineProblem::FolderNotInCodePage, kFolderNotInCodePage},
    {CommandLineProblem::LogFileNotInCodePage, kLogNotInCodePage},
    {CommandLineProblem::DeviceFolder, kDeviceFolderOption},
};

const char* TextOf(CommandLineProblem problem) {
    for (const ProblemText& entry : kProblemTexts)
        if (entry.problem == problem) return entry.text;
    // Reached for a value with no row in the table, such as None, so callers never get a null
    // pointer.
    return kUnknownOption;
}

void ShowBox(const std::wstring& text, UINT icon) {
    platform::ShowHebrewBox(text, kForm1Caption, MB_OK | icon, {{IDOK, kOkCaption}});
}

}  // namespace

void ShowCommandLineHelp() {
    ShowBox(platform::FromWindows1255(kCommandLineHelp), MB_ICONINFORMATION);
}

// The argument at fault is the user's, in the system's code page.
void TellBadCommandLine(const CommandLine& options) {
    // Each piece is converted from its own code page before joining; one conversion for all would
    // garble the argument where the system's code page is not 1255.
    ShowBox(platform::Joined({platform::FromWindows1255(platform::Joined({kBadCommandLine, "\n"})),
                              platform::FromSystemCodePage(options.offending),
                              platform::FromWindows1255(platform::Joined(
                                  {"\n\n", TextOf(options.problem), "\n", kSeeHelp}))}),
            MB_ICONERROR);
}

void TellAlreadyRunning() { ShowBox(platform::FromWindows1255(kAlreadyRunning), MB_ICONWARNING); }

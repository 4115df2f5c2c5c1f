#pragma once
#include <optional>
#include <string>

enum class CommandLineProblem {
    None,
    UnknownOption,  // an argument that is none of the options
    EmptyFolder,    // /D= with no folder after it
    EmptyLogFile,   // /LOG= with no file after it
};

// The program's options. Started without any, it runs with its windows as ever.
struct CommandLine {
    bool unattended = false;             // /S: no window of any kind, the exit code reports
    bool help = false;                   // /?: the options and exit codes in a box
    std::optional<std::string> folder;   // /D=: the installation folder; no search
    std::optional<std::string> logFile;  // /LOG=: the run log's file
    CommandLineProblem problem = CommandLineProblem::None;
    std::string offending;  // the argument at fault, as it was split
};

// Reads the options from the whole command line as the system gives it (the program's name
// first), split by the rules of Windows programs: blanks part arguments, quotes group blanks.
// Options are taken in any case and order, except /D=, which takes the rest of the line: the
// folder may hold blanks unquoted, and quotes around the option or around the folder are
// dropped.
CommandLine ParseCommandLine(const std::string& commandLine);

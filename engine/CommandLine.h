#pragma once
#include <optional>
#include <string>

enum class CommandLineProblem {
    None,
    UnknownOption,         // an argument that is none of the options
    EmptyFolder,           // /D= with no folder after it
    EmptyLogFile,          // /LOG= with no file after it
    HelpUnattended,        // /? with /S: a run with no windows shows no box
    FolderNotInCodePage,   // /D= with a character the system's code page has none for
    LogFileNotInCodePage,  // /LOG= likewise
    DeviceFolder,          // /D= with a device path (\\.\ or \\?\), which names no folder
};

// The program's options. Started without any, it runs with its windows as ever.
struct CommandLine {
    bool unattended = false;  // /S: no window of any kind, the exit code reports
    // /S or -S begins an argument, or a word of the /D= folder: meant to run unattended, so
    // no box, also when the line is wrong.
    bool unattendedAsked = false;
    bool help = false;                   // /?: the options and exit codes in a box
    std::optional<std::string> folder;   // /D=: the installation folder; no search
    std::optional<std::string> logFile;  // /LOG=: the run log's file
    CommandLineProblem problem = CommandLineProblem::None;
    std::string offending;  // the argument at fault, as it was split
};

// The texts of the options are in the system's code page, as the 8-bit file functions take
// them.

// Reads the options from the whole command line as the system gives it (the program's name
// first), split by the rules of Windows programs: blanks part arguments, quotes group blanks.
// Options are taken in any case and order, except /D=, which takes the rest of the line: the
// folder may hold blanks unquoted, and quotes around the option or around the folder are
// dropped.
CommandLine ParseCommandLine(const std::string& commandLine);

// The same, from the command line as the system keeps it, in UTF-16: a folder or log file that
// the system's code page cannot express is a problem, not a near match of it that names
// another file. The argument at fault has '?' for each such character.
CommandLine ReadCommandLine(const std::wstring& commandLine);

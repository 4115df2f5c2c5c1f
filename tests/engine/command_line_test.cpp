#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <windows.h>

#include "engine/CommandLine.h"

namespace {

using Problem = CommandLineProblem;

struct Case {
    const char* line;  // the whole command line, the program's name first
    bool unattended;
    bool help;
    std::optional<std::string> folder;
    std::optional<std::string> logFile;
    Problem problem;
    const char* offending;
};

const std::nullopt_t none = std::nullopt;

const Case kCases[] = {
    // No options: the windowed run as ever.
    {"update.exe", false, false, none, none, Problem::None, ""},
    {"\"c:\\my update\\update.exe\"", false, false, none, none, Problem::None, ""},
    {"\"c:\\my update\\update.exe\"   ", false, false, none, none, Problem::None, ""},
    // The program's name ends at its closing quote; a backslash does not escape it there.
    {"\"c:\\upd\\\" /S", true, false, none, none, Problem::None, ""},
    // Flags, in any case and order.
    {"update /S", true, false, none, none, Problem::None, ""},
    {"update /s", true, false, none, none, Problem::None, ""},
    {"update\t/?", false, true, none, none, Problem::None, ""},
    // A run with no windows shows no box: /S wins over /?.
    {"update /? /S", true, true, none, none, Problem::HelpUnattended, "/?"},
    {"update /s /?", true, true, none, none, Problem::HelpUnattended, "/?"},
    // /LOG=, its value quoted or not, with blanks inside quotes.
    {"update /LOG=c:\\logs\\run.log /S", true, false, none, "c:\\logs\\run.log", Problem::None, ""},
    {"update \"/LOG=c:\\logs\\run 1.log\" /s", true, false, none, "c:\\logs\\run 1.log",
     Problem::None, ""},
    {"update /log=\"c:\\logs\\run 1.log\"", false, false, none, "c:\\logs\\run 1.log",
     Problem::None, ""},
    // Windows splitting: backslashes before a quote, two quotes inside quotes.
    {"update \"/LOG=c:\\a \\\"b\\\"\"", false, false, none, "c:\\a \"b\"", Problem::None, ""},
    {"update \"/LOG=c:\\x\\\\\"", false, false, none, "c:\\x\\", Problem::None, ""},
    {"update \"/LOG=a \"\"b\"\" c\"", false, false, none, "a \"b\" c", Problem::None, ""},
    {"update /LOG=a\"b c\"d", false, false, none, "ab cd", Problem::None, ""},
    // /D= takes the rest of the line, blanks included; quotes around it or the folder go.
    {"update /S /D=e:\\my apps", true, false, "e:\\my apps", none, Problem::None, ""},
    {"update /S \"/D=e:\\my apps\"", true, false, "e:\\my apps", none, Problem::None, ""},
    {"update /S /D=\"e:\\my apps\"", true, false, "e:\\my apps", none, Problem::None, ""},
    {"update /d=e:\\my  apps\\ /S  ", false, false, "e:\\my  apps\\ /S", none, Problem::None, ""},
    {"update /D=c:", false, false, "c:", none, Problem::None, ""},
    {"update /D=e:\\apps\\", false, false, "e:\\apps\\", none, Problem::None, ""},
    {"update /D=\"e:\\ends in blank \"", false, false, "e:\\ends in blank ", none, Problem::None,
     ""},
    // Bad command lines: the first problem is told; /S is still known after it.
    {"update /X", false, false, none, none, Problem::UnknownOption, "/X"},
    {"update /X /S", true, false, none, none, Problem::UnknownOption, "/X"},
    {"update /Silent", false, false, none, none, Problem::UnknownOption, "/Silent"},
    {"update -S", false, false, none, none, Problem::UnknownOption, "-S"},
    {"update folder", false, false, none, none, Problem::UnknownOption, "folder"},
    {"update /LOG", false, false, none, none, Problem::UnknownOption, "/LOG"},
    {"update \"\"", false, false, none, none, Problem::UnknownOption, ""},
    {"update /S /LOG=", true, false, none, none, Problem::EmptyLogFile, "/LOG="},
    {"update /S /D=", true, false, "", none, Problem::EmptyFolder, "/D="},
    {"update /D=   ", false, false, "", none, Problem::EmptyFolder, "/D=   "},
    {"update /D=\"\"", false, false, "", none, Problem::EmptyFolder, "/D=\"\""},
    {"update \"/D=\"", false, false, "", none, Problem::EmptyFolder, "\"/D=\""},
    {"update /D=\"  \"", false, false, "  ", none, Problem::EmptyFolder, "/D=\"  \""},
    {"update /Q /D=", false, false, "", none, Problem::UnknownOption, "/Q"},
};

TEST(CommandLineParse, ReadsEachLineAsWindowsSplitsIt) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        const CommandLine options = ParseCommandLine(c.line);
        EXPECT_EQ(options.unattended, c.unattended);
        EXPECT_EQ(options.help, c.help);
        EXPECT_EQ(options.folder, c.folder);
        EXPECT_EQ(options.logFile, c.logFile);
        EXPECT_EQ(options.problem, c.problem);
        EXPECT_EQ(options.offending, c.offending);
    }
}

}  // namespace

// The command line as the system keeps it, in UTF-16, read on a Western system (code page
// 1252): a folder or log file comes out in that code page, or is a problem when the code page
// has no character for one of its own. A near match ("L" for "Ł") would name another file.
struct WideCase {
    const wchar_t* line;
    std::optional<std::string> folder;
    std::optional<std::string> logFile;
    Problem problem;
    const char* offending;
};

const WideCase kWideCases[] = {
    {L"update /S /D=e:\\Users\\Jos\u00e9", "e:\\Users\\Jos\xe9", none, Problem::None, ""},
    {L"update \"/LOG=c:\\Jos\u00e9 1.log\"", none, "c:\\Jos\xe9 1.log", Problem::None, ""},
    // Characters the code page lacks, outside the folder and the log file, trouble nothing.
    {L"\"c:\\\u05e2\u05d3\u05db\u05d5\u05df\\update.exe\" /S", none, none, Problem::None, ""},
    {L"update /S /D=e:\\\u05e9\u05e8\u05ea", "e:\\???", none, Problem::FolderNotInCodePage,
     "/D=e:\\???"},
    {L"update /LOG=c:\\\u0141\u00f3d\u017a.log /S", none,
     "c:\\?\xf3"
     "d?.log",
     Problem::LogFileNotInCodePage,
     "/LOG=c:\\?\xf3"
     "d?.log"},
    {L"update /X /D=e:\\\u05e9", "e:\\?", none, Problem::UnknownOption, "/X"},
    {L"update /\u05e9", none, none, Problem::UnknownOption, "/?"},
};

TEST(CommandLineRead, TakesTheFolderAndLogFileInTheSystemsCodePageOrTellsWhyNot) {
    ASSERT_EQ(GetACP(), 1252u) << "the test run's code page for programs is the Western one";
    for (const WideCase& c : kWideCases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.line)));
        const CommandLine options = ReadCommandLine(c.line);
        EXPECT_EQ(options.folder, c.folder);
        EXPECT_EQ(options.logFile, c.logFile);
        EXPECT_EQ(options.problem, c.problem);
        EXPECT_EQ(options.offending, c.offending);
    }
}

// /S or -S at the start of an argument, or as a word of the folder that /D= takes, is a run
// meant to be unattended: it shows no box, whatever else is wrong on the line.
TEST(CommandLineParse, KnowsAnUnattendedRunInAnyForm) {
    struct Case {
        const char* line;
        bool asked;
    };
    const Case cases[] = {
        {"update /S", true},
        {"update -s /D=d:\\sk", true},
        {"update /S/D=d:\\sk", true},
        {"update /D=d:\\sk /S", true},
        {"update /D=d:\\sk -S", true},
        {"update /sx", true},
        {"update", false},
        {"update /D=d:\\s", false},
        {"update /D=d:\\a/s", false},
        {"update /LOG=s.log", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseCommandLine(c.line).unattendedAsked, c.asked) << c.line;
}

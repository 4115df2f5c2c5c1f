#include "engine/CommandLine.h"

#include <windows.h>

#include "engine/InstallPath.h"
#include "platform/SystemText.h"

namespace {

const char kFolderOption[] = "/D=";
constexpr size_t kFolderOptionLength = sizeof kFolderOption - 1;

struct Option {
    const char* name;
    bool takesValue;  // the name ends in "=" and the rest of the argument is its value
    CommandLineProblem (*apply)(CommandLine& options, const std::string& value);
};

const Option kOptions[] = {
    {"/S", false,
     [](CommandLine& options, const std::string&) {
         options.unattended = true;
         return CommandLineProblem::None;
     }},
    {"/?", false,
     [](CommandLine& options, const std::string&) {
         options.help = true;
         return CommandLineProblem::None;
     }},
    {"/LOG=", true,
     [](CommandLine& options, const std::string& value) {
         if (value.empty()) return CommandLineProblem::EmptyLogFile;
         options.logFile = value;
         return CommandLineProblem::None;
     }},
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool StartsWithNoCase(const std::string& text, size_t at, const char* prefix) {
    const size_t length = lstrlenA(prefix);
    return text.size() - at >= length &&
           CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, text.data() + at,
                          static_cast<int>(length), prefix, static_cast<int>(length)) == CSTR_EQUAL;
}

// The program's name ends at its closing quote, or at the first blank when it is not quoted;
// backslashes do not escape there.
size_t AfterProgramName(const std::string& line) {
    if (line.empty()) return 0;
    if (line[0] == '"') {
        const size_t close = line.find('"', 1);
        return close == std::string::npos ? line.size() : close + 1;
    }
    size_t at = 0;
    while (at < line.size() && !IsBlank(line[at])) ++at;
    return at;
}

size_t SkipBlanks(const std::string& line, size_t at) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    return at;
}

// One argument from at: 2n backslashes before a quote give n and the quote groups, 2n+1 give n
// and a quote; other backslashes stand; two quotes inside quotes give one.
std::string NextArgument(const std::string& line, size_t& at) {
    std::string argument;
    bool quoted = false;
    while (at < line.size() && (quoted || !IsBlank(line[at]))) {
        if (line[at] == '\\') {
            size_t backslashes = 0;
            while (at < line.size() && line[at] == '\\') ++backslashes, ++at;
            if (at < line.size() && line[at] == '"') {
                argument.append(backslashes / 2, '\\');
                if (backslashes % 2) argument += line[at++];
            } else {
                argument.append(backslashes, '\\');
            }
        } else if (line[at] == '"') {
            if (quoted && at + 1 < line.size() && line[at + 1] == '"') {
                argument += '"';
                at += 2;
            } else {
                quoted = !quoted;
                ++at;
            }
        } else {
            argument += line[at++];
        }
    }
    return argument;
}

bool IsFolderOption(const std::string& line, size_t at) {
    if (at < line.size() && line[at] == '"') ++at;
    return StartsWithNoCase(line, at, kFolderOption);
}

// Drops the quote at the front and, when there is one, its partner at the end.
std::string WithoutQuotes(std::string text) {
    if (text.empty() || text.front() != '"') return text;
    text.erase(0, 1);
    if (!text.empty() && text.back() == '"') text.pop_back();
    return text;
}

// The rest of the line from /D= on: the blanks that end the line part it from nothing.
std::string FolderOf(std::string rest) {
    while (!rest.empty() && IsBlank(rest.back())) rest.pop_back();
    const bool optionQuoted = rest.front() == '"';
    std::string folder = WithoutQuotes(rest).substr(kFolderOptionLength);
    return optionQuoted ? folder : WithoutQuotes(folder);
}

bool IsBlankText(const std::string& text) {
    for (char c : text)
        if (!IsBlank(c)) return false;
    return true;
}

CommandLineProblem Apply(CommandLine& options, const std::string& argument) {
    for (const Option& option : kOptions) {
        const size_t length = lstrlenA(option.name);
        if (!StartsWithNoCase(argument, 0, option.name)) continue;
        if (!option.takesValue && argument.size() != length) continue;
        return option.apply(options, argument.substr(length));
    }
    return CommandLineProblem::UnknownOption;
}

// The first problem is the one told; the arguments after it are still read, so that /S is
// known wherever it stands.
void NoteProblem(CommandLine& options, CommandLineProblem problem, const std::string& argument) {
    if (problem == CommandLineProblem::None || options.problem != CommandLineProblem::None) return;
    options.problem = problem;
    options.offending = argument;
}

bool AsksForUnattended(const std::string& text, size_t at) {
    return StartsWithNoCase(text, at, "/S") || StartsWithNoCase(text, at, "-S");
}

// A word of the folder, after a blank: "/D=d:\sk /S" puts /S in the folder.
bool FolderAsksForUnattended(const std::string& folder) {
    for (size_t at = 1; at < folder.size(); ++at)
        if (IsBlank(folder[at - 1]) && AsksForUnattended(folder, at)) return true;
    return false;
}

}  // namespace

CommandLine ParseCommandLine(const std::string& line) {
    CommandLine options;
    for (size_t at = SkipBlanks(line, AfterProgramName(line)); at < line.size();
         at = SkipBlanks(line, at)) {
        if (IsFolderOption(line, at)) {
            options.folder = FolderOf(line.substr(at));
            if (FolderAsksForUnattended(*options.folder)) options.unattendedAsked = true;
            if (IsBlankText(*options.folder))
                NoteProblem(options, CommandLineProblem::EmptyFolder, line.substr(at));
            else if (IsDevicePath(*options.folder))
                NoteProblem(options, CommandLineProblem::DeviceFolder, line.substr(at));
            break;
        }
        const std::string argument = NextArgument(line, at);
        if (AsksForUnattended(argument, 0)) options.unattendedAsked = true;
        NoteProblem(options, Apply(options, argument), argument);
    }
    if (options.help && options.unattended)
        NoteProblem(options, CommandLineProblem::HelpUnattended, "/?");
    return options;
}

namespace {

// From UTF-8 to the system's code page; a character it cannot express is the problem given.
void ToSystemCodePage(CommandLine& options, std::optional<std::string>& value, const char* option,
                      CommandLineProblem problem) {
    if (!value) return;
    bool lost = false;
    value = platform::InSystemCodePage(platform::FromUtf8(*value), &lost);
    if (lost) NoteProblem(options, problem, option + *value);
}

}  // namespace

// Split as UTF-8, whose bytes of other characters are never a blank, a quote or a backslash.
CommandLine ReadCommandLine(const std::wstring& line) {
    CommandLine options = ParseCommandLine(platform::Utf8(line));
    options.offending = platform::InSystemCodePage(platform::FromUtf8(options.offending));
    ToSystemCodePage(options, options.folder, kFolderOption,
                     CommandLineProblem::FolderNotInCodePage);
    ToSystemCodePage(options, options.logFile, "/LOG=", CommandLineProblem::LogFileNotInCodePage);
    return options;
}

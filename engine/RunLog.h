#pragma once
#include <windows.h>

#include <initializer_list>
#include <string>
#include <string_view>

// Where each run of the update writes its log: update.log in the user's temporary folder
// unless it is set otherwise before the run.
extern std::string RunLogPath;

// The log of one run: it replaces the last run's file and writes each line through to it at
// once, so that a run ended halfway leaves what it did. The file is UTF-8 with a byte-order
// mark, which Notepad reads right, Hebrew included; the texts given to it are Windows-1255,
// as every text of the update is. A log that cannot be written stays unwritten and changes
// nothing else.
class RunLog {
public:
    explicit RunLog(const std::string& path);
    ~RunLog();
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    // Writes the line, its pieces one after another, after the time of day; a system message,
    // when given, follows them. Pieces rather than one text: joining them here keeps the string
    // building out of every caller.
    void Line(std::initializer_list<std::string_view> pieces,
              std::wstring_view systemMessage = std::wstring_view());

private:
    HANDLE file_;
};

// The number in decimal, with zeros before it up to the width.
std::string ZeroPadded(unsigned value, std::size_t width);

// The text in quotes, so that blanks at its ends and an empty text show.
std::string Quoted(std::string_view text);

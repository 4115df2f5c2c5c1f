#pragma once
#include <windows.h>

#include <initializer_list>
#include <string>
#include <string_view>

// Where each run of the update writes its log: update.log in the user's temporary folder
// unless it is set otherwise before the run.
extern std::string RunLogPath;

// The log's place when none is set, or when the one set cannot be had.
std::string DefaultRunLogPath();

// A number in decimal for a log line, made with no string of its own: a temporary string at
// each of the many places a number is logged costs its making, its end and its unwinding.
class Decimal {
public:
    explicit Decimal(unsigned long value);
    std::string_view Text() const {
        return std::string_view(digits_ + first_, sizeof digits_ - first_);
    }

private:
    char digits_[12];
    unsigned char first_;
};

// A piece of a log line: the program's own text, in Windows-1255, or a text the system gave,
// such as a path, in the system's code page; either in quotes, so that blanks at its ends and
// an empty text show.
struct LogText {
    enum class Source { Program, System };

    LogText(const char* text) : text(text) {}
    LogText(std::string_view text) : text(text) {}
    LogText(const std::string& text) : text(text) {}
    LogText(const Decimal& number) : text(number.Text()) {}
    LogText(std::string_view text, Source source, bool quoted)
        : text(text), source(source), quoted(quoted) {}

    std::string_view text;
    Source source = Source::Program;
    bool quoted = false;
};

// The program's own text, in quotes.
LogText Quoted(std::string_view text);
// A path or other text from the system, in quotes.
LogText QuotedPath(std::string_view path);

// The log of one run: it replaces the last run's file and writes each line through to it at
// once, so that a run ended halfway leaves what it did. The file is UTF-8 with a byte-order
// mark, which Notepad reads right, Hebrew included. A file that cannot be made where the path
// says gives way to the default place, and its first line tells where it was meant to go and
// why it is not there; a log that can be had nowhere stays unwritten and changes nothing else.
class RunLog {
public:
    explicit RunLog(const std::string& path);
    ~RunLog();
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    // Writes the line, its pieces one after another, after the time of day; a system message,
    // when given, follows them. Pieces rather than one text: joining them here keeps the string
    // building out of every caller.
    void Line(std::initializer_list<LogText> pieces,
              std::wstring_view systemMessage = std::wstring_view());

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
};

// The number in decimal, with zeros before it up to the width.
std::string ZeroPadded(unsigned value, std::size_t width);

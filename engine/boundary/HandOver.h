#pragma once
#include <windows.h>

#include <optional>
#include <string>

// What the user's instance of the program and the elevated instance it starts say to each
// other. The user's instance serves a pipe and starts the other as
// `update.exe /MACHINE-STEPS=<ticket>`; the ticket holds the user's instance's process id and a
// part that tells its tickets apart, and names the pipe. Each request is one message, each reply
// another.

constexpr char kElevatedOption[] = "/MACHINE-STEPS=";

struct Ticket {
    DWORD processId = 0;  // the user's instance: the pipe's server
    std::string text;     // as it stands on the command line
};

// A ticket of this process, unlike its others.
Ticket NewTicket();
// nullopt for anything but a ticket as NewTicket makes it.
std::optional<Ticket> ParseTicket(const std::string& text);
std::string PipeNameOf(const Ticket& ticket);

// Copy: c:\mark.ico replaced now. Beside: the bytes written beside the target, where they wait
// for the step's TakeName (now) or TakeNameAtRestart (at the next start of Windows); what still
// waits at the instance's end is removed. An installation file goes only the second way: it
// changes with the set.
enum class RequestKind : char {
    Copy = 'C',
    Record = 'R',
    Beside = 'B',
    TakeName = 'N',
    TakeNameAtRestart = 'A',
};

// A copy step of the plan, by its index, with the file's bytes, a step's name to take, or the
// record of the installation folder. The elevated instance takes its targets from its own
// plan: a request names no path but the installation folder.
struct Request {
    RequestKind kind = RequestKind::Copy;
    int step = 0;
    std::string folder;     // the installation folder
    std::string content;    // a copy's bytes
    FILETIME written = {};  // the source's time of writing, for the copy (zero: none)
};

// A whole message, larger than any file of the update with its folder.
constexpr size_t kMaxRequestSize = 64 * 1024 * 1024;
// Kind, step, the folder's length in four bytes, the time of writing in eight.
constexpr size_t kRequestHeaderSize = 14;

std::string EncodeRequest(const Request& request);
// nullopt for anything but a request as EncodeRequest makes it; the message is used up.
std::optional<Request> DecodeRequest(std::string&& message);

// 0 or the system's error code; for a record that failed, the registry's text.
struct Reply {
    DWORD error = 0;
    std::string text;
};

std::string EncodeReply(const Reply& reply);
std::optional<Reply> DecodeReply(const std::string& message);

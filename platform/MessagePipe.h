#pragma once
#include <windows.h>

#include <string>

namespace platform {

enum class PipeRead {
    Message,  // a whole message, within the size allowed
    Ended,    // the other end closed the pipe
    TooLong,  // a message longer than allowed: not taken
    Failed,   // any other failure
};

// One end of a named pipe in message mode that joins two processes, each knowing the other's
// process id: the pipe has one instance, only local processes reach it, and each end checks
// with the system who is at the other end before a message passes.
class MessagePipe {
public:
    MessagePipe() = default;
    ~MessagePipe();
    MessagePipe(const MessagePipe&) = delete;
    MessagePipe& operator=(const MessagePipe&) = delete;

    // Makes the pipe's one instance as its server; false when the name is taken.
    bool Create(const std::string& name);
    // Waits for the process to connect; another client is turned away. False when the process
    // ends first.
    bool AwaitClient(HANDLE process);
    // Opens the pipe as its client; false unless the process named serves it.
    bool Open(const std::string& name, DWORD serverProcessId);

    bool IsOpen() const { return pipe_ != INVALID_HANDLE_VALUE; }
    void Close();

    bool Send(const std::string& message) const;
    PipeRead Receive(std::string& message, size_t maxSize) const;

private:
    bool Transfer(bool write, void* data, DWORD size, DWORD& done) const;

    HANDLE pipe_ = INVALID_HANDLE_VALUE;
    HANDLE event_ = nullptr;
};

// The "\\.\pipe\" name of a pipe called name.
std::string PipePath(const std::string& name);

}  // namespace platform

#include "platform/MessagePipe.h"

#include "platform/JoinedText.h"
#include "platform/Security.h"

namespace platform {
namespace {

constexpr DWORD kBufferSize = 64 * 1024;
// How long the client waits for the one instance while another process holds it: the server
// turns such a process away at once.
constexpr DWORD kBusyWaitMs = 5000;
// Windows Vista on; ignored where it is not known. The pipe is only ever made from Vista on.
constexpr DWORD kRejectRemoteClients = 0x00000008;

using PeerProcessIdFunction = BOOL(WINAPI*)(HANDLE, PULONG);

// From Windows Vista on, as elevation is: looked up, so that the program still starts on XP.
bool PeerIs(HANDLE pipe, const char* query, DWORD processId) {
    FARPROC found = GetProcAddress(GetModuleHandleA("kernel32.dll"), query);
    auto peerProcessId =
        reinterpret_cast<PeerProcessIdFunction>(reinterpret_cast<void (*)()>(found));
    ULONG peer = 0;
    return peerProcessId && peerProcessId(pipe, &peer) && peer == processId;
}

}  // namespace

std::string PipePath(const std::string& name) { return Joined({"\\\\.\\pipe\\", name}); }

MessagePipe::~MessagePipe() { Close(); }

void MessagePipe::Close() {
    if (pipe_ != INVALID_HANDLE_VALUE) CloseHandle(pipe_);
    if (event_) CloseHandle(event_);
    pipe_ = INVALID_HANDLE_VALUE;
    event_ = nullptr;
}

// The user's own account and the administrators, no one else: not the other users of the PC,
// nor a process of the user's session that runs with another account.
bool MessagePipe::Create(const std::string& name) {
    Close();
    const std::string user = OwnUserSid();
    SecurityDescriptor security(
        user.empty() ? "" : Joined({"D:P(A;;GA;;;", user, ")(A;;GA;;;BA)"}).c_str());
    if (!security.Get()) return false;
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, security.Get(), FALSE};
    event_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    pipe_ = CreateNamedPipeA(
        PipePath(name).c_str(),
        PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
        PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | kRejectRemoteClients, 1,
        kBufferSize, kBufferSize, 0, &attributes);
    if (!event_ || pipe_ == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        Close();
        SetLastError(error);
        return false;
    }
    return true;
}

bool MessagePipe::AwaitClient(HANDLE process) {
    const DWORD expected = GetProcessId(process);
    for (;;) {
        OVERLAPPED overlapped = {};
        overlapped.hEvent = event_;
        ResetEvent(event_);
        if (!ConnectNamedPipe(pipe_, &overlapped)) {
            const DWORD error = GetLastError();
            if (error == ERROR_IO_PENDING) {
                const HANDLE either[] = {event_, process};
                if (WaitForMultipleObjects(2, either, FALSE, INFINITE) != WAIT_OBJECT_0) {
                    CancelIo(pipe_);
                    DWORD ignored = 0;
                    GetOverlappedResult(pipe_, &overlapped, &ignored, TRUE);
                    return false;
                }
                DWORD ignored = 0;
                if (!GetOverlappedResult(pipe_, &overlapped, &ignored, FALSE)) return false;
            } else if (error != ERROR_PIPE_CONNECTED) {
                return false;
            }
        }
        if (PeerIs(pipe_, "GetNamedPipeClientProcessId", expected)) return true;
        DisconnectNamedPipe(pipe_);
    }
}

namespace {

// The one instance may be taken for a moment by another process, which the server turns away:
// the client waits for it rather than give up the update's machine-wide steps.
HANDLE OpenPipeInstance(const std::string& path) {
    const DWORD deadline = GetTickCount() + kBusyWaitMs;
    for (;;) {
        HANDLE pipe =
            CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                        SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
        if (pipe != INVALID_HANDLE_VALUE || GetLastError() != ERROR_PIPE_BUSY) return pipe;
        const DWORD now = GetTickCount();
        if (static_cast<LONG>(deadline - now) <= 0) return INVALID_HANDLE_VALUE;
        WaitNamedPipeA(path.c_str(), deadline - now);
    }
}

}  // namespace

bool MessagePipe::Open(const std::string& name, DWORD serverProcessId) {
    Close();
    event_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    pipe_ = OpenPipeInstance(PipePath(name));
    DWORD mode = PIPE_READMODE_MESSAGE;
    if (!event_ || pipe_ == INVALID_HANDLE_VALUE ||
        !SetNamedPipeHandleState(pipe_, &mode, nullptr, nullptr) ||
        !PeerIs(pipe_, "GetNamedPipeServerProcessId", serverProcessId)) {
        Close();
        return false;
    }
    return true;
}

// Waits for the transfer whether or not the handle was opened for overlapped use.
bool MessagePipe::Transfer(bool write, void* data, DWORD size, DWORD& done) const {
    OVERLAPPED overlapped = {};
    overlapped.hEvent = event_;
    ResetEvent(event_);
    done = 0;
    const BOOL finished = write ? WriteFile(pipe_, data, size, &done, &overlapped)
                                : ReadFile(pipe_, data, size, &done, &overlapped);
    if (finished) return GetOverlappedResult(pipe_, &overlapped, &done, TRUE) != FALSE;
    if (GetLastError() != ERROR_IO_PENDING) return false;
    return GetOverlappedResult(pipe_, &overlapped, &done, TRUE) != FALSE;
}

bool MessagePipe::Send(const std::string& message) const {
    if (!IsOpen()) {
        SetLastError(ERROR_PIPE_NOT_CONNECTED);
        return false;
    }
    DWORD done = 0;
    return Transfer(true, const_cast<char*>(message.data()), static_cast<DWORD>(message.size()),
                    done) &&
           done == message.size();
}

PipeRead MessagePipe::Receive(std::string& message, size_t maxSize) const {
    message.clear();
    if (!IsOpen()) return PipeRead::Failed;
    char chunk[4096];
    for (;;) {
        DWORD done = 0;
        const bool whole = Transfer(false, chunk, sizeof chunk, done);
        const DWORD error = whole ? ERROR_SUCCESS : GetLastError();
        if (!whole && error != ERROR_MORE_DATA)
            return error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED
                       ? PipeRead::Ended
                       : PipeRead::Failed;
        if (message.size() + done > maxSize) return PipeRead::TooLong;
        message.append(chunk, done);
        if (whole) return PipeRead::Message;
        // Room for the whole message at once: a large request is held once, not grown into.
        DWORD left = 0;
        if (message.size() == done && PeekNamedPipe(pipe_, nullptr, 0, nullptr, nullptr, &left)) {
            if (message.size() + left > maxSize) return PipeRead::TooLong;
            message.reserve(message.size() + left);
        }
    }
}

}  // namespace platform

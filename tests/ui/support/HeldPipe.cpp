/*
 * Creates two overlapped instances of one named pipe and leaves them unread, so that a writer
 * stalls until Release starts a draining thread for each. The threads share the instances with
 * Opened and Received, which the test can poll meanwhile. The destructor releases first, then
 * waits for the threads before it closes their handles.
 */
#include "tests/ui/support/HeldPipe.h"

#include <gtest/gtest.h>

HeldPipe::HeldPipe(const std::string& name) {
    const std::string path = "\\\\.\\pipe\\" + name;
    for (Instance& instance : instances_) {
        instance.pipe = CreateNamedPipeA(path.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED,
                                         PIPE_TYPE_BYTE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES, 0, 0,
                                         0, nullptr);
        EXPECT_NE(instance.pipe, INVALID_HANDLE_VALUE) << path;
        instance.connect.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        // A writer that opened the pipe before this call gives ERROR_PIPE_CONNECTED, and no
        // connect is left pending to signal the event; the flag alone records it.
        if (!ConnectNamedPipe(instance.pipe, &instance.connect))
            instance.connected = GetLastError() == ERROR_PIPE_CONNECTED;
    }
}

HeldPipe::~HeldPipe() {
    Release();
    // A drain still waiting for a writer that never came is woken by cancelling its wait.
    if (WaitForMultipleObjects(2, drains_.data(), TRUE, 2000) == WAIT_TIMEOUT)
        for (Instance& instance : instances_) CancelIoEx(instance.pipe, nullptr);
    // The drains use the pipes and events closed below, so this wait comes first.
    WaitForMultipleObjects(2, drains_.data(), TRUE, 5000);
    for (HANDLE drain : drains_) CloseHandle(drain);
    for (Instance& instance : instances_) {
        CloseHandle(instance.pipe);
        CloseHandle(instance.connect.hEvent);
    }
}

bool HeldPipe::Opened() {
    bool opened = false;
    for (Instance& instance : instances_) {
        // The zero timeout only polls, and the loop goes through both instances so that each flag
        // is brought up to date.
        if (!instance.connected)
            instance.connected = WaitForSingleObject(instance.connect.hEvent, 0) == WAIT_OBJECT_0;
        opened = opened || instance.connected;
    }
    return opened;
}

size_t HeldPipe::Received() const {
    size_t received = 0;
    for (const Instance& instance : instances_) received += instance.received;
    return received;
}

void HeldPipe::Release() {
    // A second call, such as the destructor's, must not start a second pair of readers.
    if (!drains_.empty()) return;
    for (Instance& instance : instances_)
        drains_.push_back(CreateThread(nullptr, 0, Drain, &instance, 0, nullptr));
}

DWORD WINAPI HeldPipe::Drain(void* data) {
    Instance& instance = *static_cast<Instance*>(data);
    // Waits for the writer, if it has not come yet, then reads until it closes its end.
    DWORD ignored;
    if (!instance.connected) GetOverlappedResult(instance.pipe, &instance.connect, &ignored, TRUE);
    OVERLAPPED read = {};
    read.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        // A read that completes at once fills got directly; a pending one is waited for below.
        // When the writer closes its end, either call fails and the loop ends.
        if (!ReadFile(instance.pipe, buffer, sizeof buffer, &got, &read)) {
            if (GetLastError() != ERROR_IO_PENDING) break;
            if (!GetOverlappedResult(instance.pipe, &read, &got, TRUE)) break;
        }
        if (got == 0) break;
        // Received may read the count from another thread while this one adds to it.
        InterlockedExchangeAdd(&instance.received, static_cast<LONG>(got));
        ResetEvent(read.hEvent);
    }
    CloseHandle(read.hEvent);
    return 0;
}

#pragma once
#include <windows.h>

#include <string>
#include <vector>

// A named pipe, \\.\pipe\NAME, that stands where the update copies a file: the copy opens it as
// its target and then waits in its writes until the pipe is released, so the update stands still
// in that step for as long as the test needs.
class HeldPipe {
public:
    explicit HeldPipe(const std::string& name);
    ~HeldPipe();
    HeldPipe(const HeldPipe&) = delete;
    HeldPipe& operator=(const HeldPipe&) = delete;

    // True once a writer has opened the pipe (the copy has begun).
    bool Opened();
    // Reads all that is written, from now on, so that the copy can end.
    void Release();
    // The bytes read so far.
    size_t Received() const;

private:
    struct Instance {
        HANDLE pipe = INVALID_HANDLE_VALUE;
        OVERLAPPED connect = {};
        bool connected = false;
        volatile LONG received = 0;
    };
    static DWORD WINAPI Drain(void* instance);

    // The copy opens its target twice: once to see whether it is the source itself, then to
    // write it.
    Instance instances_[2];
    std::vector<HANDLE> drains_;
};

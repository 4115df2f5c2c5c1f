#pragma once
#include "engine/boundary/HandOver.h"
#include "engine/boundary/MachineWideSteps.h"
#include "platform/MessagePipe.h"

// The machine-wide steps handed to an elevated instance of this program, which Windows starts
// once the user approves. That instance runs from a copy of the program on the local disk, held
// unwritable while it runs, and reads nothing of the update's folder: it may be on a network
// drive that the elevated session does not see. It lives for one update: its end closes the
// pipe, which ends that instance, and removes the copy.
class ElevatedSteps final : public MachineWideSteps {
public:
    ElevatedSteps() = default;
    ~ElevatedSteps();
    ElevatedSteps(const ElevatedSteps&) = delete;
    ElevatedSteps& operator=(const ElevatedSteps&) = delete;

    DWORD Start(HWND owner) override;
    bool Running() const override;
    bool Declined() const override { return declined_; }
    DWORD Copy(int step, const std::string& installation, const std::string& source) override;
    bool WouldTake(int step, const std::string& installation) override;
    DWORD WriteBeside(int step, const std::string& installation,
                      const std::string& source) override;
    DWORD TakeName(int step, bool atRestart) override;
    void Record(const std::string& installation) override;
    void ReadSourcesThrough(const HeldSources* sources) override { sources_ = sources; }

private:
    DWORD SendFile(RequestKind kind, int step, const std::string& installation,
                   const std::string& source);
    DWORD PlaceProgramCopy(const Ticket& ticket);
    DWORD Ask(const Request& request, Reply& reply);
    void Stop();

    platform::MessagePipe pipe_;
    HANDLE process_ = nullptr;
    HANDLE programCopy_ = INVALID_HANDLE_VALUE;  // held open, shared for reading only
    std::string copyFolder_;
    std::string copyFile_;
    bool declined_ = false;
    DWORD startError_ = 0;  // of the last start, or the pipe's break
    const HeldSources* sources_ = nullptr;
};

#pragma once
#include <windows.h>

#include <string>

class HeldSources;

// The steps that need an administrator's rights, done for a process that does not have them by
// another that does: c:\mark.ico, the record under HKEY_CURRENT_CONFIG and a copy into the
// installation folder that the user may not make. Each call blocks until that step is done.
class MachineWideSteps {
public:
    // Starts the process that does the steps, once Windows has the user's approval: 0, or
    // ERROR_CANCELLED when it was not given (or no administrator was at hand), or another error.
    virtual DWORD Start(HWND owner) = 0;
    // True while that process runs for this one.
    virtual bool Running() const = 0;
    // True when the user did not approve the last start.
    virtual bool Declined() const = 0;
    // Copies the source file (read here) to the target of the plan's step, c:\mark.ico: 0 or
    // the error. ERROR_CANCELLED when the user did not approve.
    virtual DWORD Copy(int step, const std::string& installation, const std::string& source) = 0;
    // True when the step's target is one that the user may not change, so that the process
    // would write it, and schedule its rename at the next start of Windows.
    virtual bool WouldTake(int step, const std::string& installation) = 0;
    // The same copy written beside the target, where it waits for TakeName: 0 or the error.
    // What waits still when the process ends is removed.
    virtual DWORD WriteBeside(int step, const std::string& installation,
                              const std::string& source) = 0;
    // What WriteBeside wrote for the step takes its target's name, now or at the next start of
    // Windows: 0 or the error.
    virtual DWORD TakeName(int step, bool atRestart) = 0;
    // Records the installation folder; raises platform::RegistryError as the record made in
    // this process would.
    virtual void Record(const std::string& installation) = 0;
    // The update's files as a bound program holds them: a copy's bytes are read through the
    // held file, never by the source's name. None (the default): by name.
    virtual void ReadSourcesThrough(const HeldSources* /*sources*/) {}

protected:
    ~MachineWideSteps() = default;
};

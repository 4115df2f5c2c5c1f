#include "engine/Unattended.h"

#include <exception>

#include "engine/RunLog.h"
#include "platform/Registry.h"
#include "platform/TokenElevation.h"
#include "platform/ProcessFolders.h"

namespace {

bool HeldByAnotherProgram(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
           error == ERROR_USER_MAPPED_FILE;
}

// Ends at once: nothing of the process, its DLLs' goodbyes included, may run after a crash.
void EndUnexpectedly() { TerminateProcess(GetCurrentProcess(), kExitUnexpected); }

LONG WINAPI EndAtACrash(EXCEPTION_POINTERS*) {
    EndUnexpectedly();
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void PrepareUnattendedProcess() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(EndAtACrash);
    std::set_terminate(EndUnexpectedly);
}

int ExitCodeOf(const UpdateResult& result) {
    switch (result.end) {
        case UpdateEnd::NoInstallation:
            return kExitNoInstallation;
        case UpdateEnd::AlreadyRunning:
            return kExitAlreadyRunning;
        case UpdateEnd::NotTheUpdatesFiles:
            return kExitNotTheUpdatesFiles;
        case UpdateEnd::NoExclusion:
            return kExitUnexpected;
        default:
            break;
    }
    if (result.copiesPassedOver > 0) return kExitCopiesFailed;
    return result.restartPending ? kExitRestartCompletes : kExitDone;
}

int ExitCodeOfRun(platform::FunctionRef<UpdateResult()> run) {
    try {
        return ExitCodeOf(run());
    } catch (const platform::RegistryError&) {
        return kExitRegistryFailed;
    } catch (...) {
        return kExitUnexpected;
    }
}

CopyAnswer SilentInteraction::CopyFailed(const CopyFailure& failure) {
    if (!HeldByAnotherProgram(failure.error)) return CopyAnswer::Skip;
    const DWORD now = GetTickCount();
    if (failure.target != failing_) {
        failing_ = failure.target;
        failingSince_ = now;
    }
    // Unsigned subtraction keeps the wait right when the tick count wraps. With the defaults, one
    // target gets about twenty pauses of 250 ms at most before the 5000 ms are up.
    if (now - failingSince_ >= retryForMs_) {
        failing_.clear();
        return failure.restartOffered ? CopyAnswer::AtRestart : CopyAnswer::Skip;
    }
    Sleep(pauseMs_);
    return CopyAnswer::Retry;
}

std::string ProgramFolder() {
    const std::string program = platform::ProgramFile();
    const size_t slash = program.find_last_of('\\');
    return slash == std::string::npos ? std::string() : program.substr(0, slash);
}

int RunUnattended(const CommandLine& options) {
    // Set before the run, since RunUpdate opens its log from this path.
    if (options.logFile) RunLogPath = *options.logFile;
    UpdateRequest request;
    request.folder = options.folder;
    request.sourceFolder = ProgramFolder();
    request.unattended = true;
    request.mayScheduleRestart = platform::RunsElevated();
    SilentInteraction silent;
    return ExitCodeOfRun([&] { return RunUpdate(silent, request); });
}

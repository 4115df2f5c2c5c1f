#pragma once

// What the program's exit code reports.
enum ExitCode : int {
    kExitDone = 0,            // every step done
    kExitNoInstallation = 1,  // no drive holds the product and no folder was given
    kExitCopiesFailed = 2,    // one or more copies passed over; the rest done
    kExitRegistryFailed = 3,  // a registry step failed; the steps after it not run
    kExitBadCommandLine = 4,  // nothing done
    kExitUnexpected = 5,      // a failure of another kind: its text in the log
    kExitAlreadyRunning = 6,  // another run of the update is under way: nothing done
    // The update's files are not the ones it was made with (a file missing, unreadable, or of
    // another size or digest than the one bound into the program): nothing done.
    kExitNotTheUpdatesFiles = 7,
    // Done; files wait for the next start of Windows (ERROR_SUCCESS_REBOOT_REQUIRED, as
    // Windows Installer and the deployment tools count it).
    kExitRestartCompletes = 3010,
};

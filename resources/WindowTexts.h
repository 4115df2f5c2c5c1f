#pragma once

// The windows' texts in Windows-1255. Made by tools/make-texts.py from its Hebrew; edit
// them there and run it again.

// "Skorel Systems - version update"
constexpr const char kForm1Caption[] =
    "\xf1\xf7\xe5\xf8\xec \xee\xf2\xf8\xeb\xe5\xfa - \xf2\xe3\xeb\xe5\xef \xe2\xf8\xf1\xe4";

// "Install / Installation"
constexpr const char kInstallCaption[] = "\xe4\xfa\xf7\xf0\xe4";

// "Cancel"
constexpr const char kCancelCaption[] = "\xe1\xe9\xe8\xe5\xec";

// "Locating the installation of the Skorel system..."
constexpr const char kStatusInitialText[] =
    "\xee\xe0\xfa\xf8 \xe4\xfa\xf7\xf0\xe4 \xf9\xec \xee\xf2\xf8\xeb\xfa \xf1\xf7\xe5\xf8\xec...";

// "System update"
constexpr const char kGetdirCaption[] = "\xf2\xe3\xeb\xe5\xef \xee\xf2\xf8\xeb\xfa";

// "State the folder in which the Skorel system is installed:"
constexpr const char kGetdirPrompt[] =
    "\xf6\xe9\xe9\xef \xe0\xfa \xe4\xee\xe7\xe9\xf6\xe4 \xe1\xe4 \xee\xe5\xfa\xf7\xf0\xfa "
    "\xee\xf2\xf8\xeb\xfa \xf1\xf7\xe5\xf8\xec:";

// "Close"
constexpr const char kCloseCaption[] = "\xf1\xe2\xe5\xf8";

// "Installation finished"
constexpr const char kOkDlgCaption[] = "\xf1\xe9\xe5\xed \xe4\xfa\xf7\xf0\xe4";

// "OK"
constexpr const char kOkCaption[] = "\xe0\xe9\xf9\xe5\xf8";

// "Error copying a file"
constexpr const char kCopyFailedCaption[] =
    "\xf9\xe2\xe9\xe0\xe4 \xe1\xe4\xf2\xfa\xf7\xfa \xf7\xe5\xe1\xf5";

// "The file could not be copied:"
constexpr const char kCopyFailedText[] =
    "\xec\xe0 \xf0\xe9\xfa\xef \xec\xe4\xf2\xfa\xe9\xf7 \xe0\xfa \xe4\xf7\xe5\xe1\xf5:";

// "The file is held by another program. Close the Skorel system and the report server and try
// again."
constexpr const char kFileInUse[] =
    "\xe4\xf7\xe5\xe1\xf5 \xfa\xf4\xe5\xf1 \xf2\xec \xe9\xe3\xe9 \xfa\xe5\xeb\xf0\xe9\xfa "
    "\xe0\xe7\xf8\xfa. \xf1\xe2\xe5\xf8 \xe0\xfa \xee\xf2\xf8\xeb\xfa \xf1\xf7\xe5\xf8\xec "
    "\xe5\xe0\xfa \xf9\xf8\xfa \xe4\xe3\xe5\xe7\xe5\xfa \xe5\xf0\xf1\xe4 \xf9\xe5\xe1.";

// "No right to write the file. Start the update as administrator."
constexpr const char kNoRightToWrite[] =
    "\xe0\xe9\xef \xe4\xf8\xf9\xe0\xe4 \xec\xeb\xfa\xe5\xe1 \xe0\xfa \xe4\xf7\xe5\xe1\xf5. "
    "\xe4\xf4\xf2\xec \xe0\xfa \xe4\xf2\xe3\xeb\xe5\xef \xeb\xee\xf0\xe4\xec \xee\xf2\xf8\xeb\xfa.";

// "The update's file is missing from the update's folder."
constexpr const char kSourceMissing[] =
    "\xf7\xe5\xe1\xf5 \xe4\xf2\xe3\xeb\xe5\xef \xe7\xf1\xf8 \xe1\xfa\xe9\xf7\xe9\xe9\xfa "
    "\xe4\xf2\xe3\xeb\xe5\xef.";

// "The disk is full: there is no room for the file."
constexpr const char kDiskFull[] =
    "\xe4\xe3\xe9\xf1\xf7 \xee\xec\xe0: \xe0\xe9\xef \xe1\xe5 \xee\xf7\xe5\xed "
    "\xec\xf7\xe5\xe1\xf5.";

// "Retry"
constexpr const char kRetryCaption[] = "\xf0\xf1\xe4 \xf9\xe5\xe1";

// "Skip"
constexpr const char kSkipCaption[] = "\xe3\xec\xe2";

// "Error starting the Skorel system"
constexpr const char kLaunchFailedCaption[] =
    "\xf9\xe2\xe9\xe0\xe4 \xe1\xe4\xf4\xf2\xec\xfa \xee\xf2\xf8\xeb\xfa \xf1\xf7\xe5\xf8\xec";

// "The program could not be started:"
constexpr const char kLaunchFailedText[] =
    "\xec\xe0 \xf0\xe9\xfa\xef \xec\xe4\xf4\xf2\xe9\xec \xe0\xfa \xe4\xfa\xe5\xeb\xf0\xe9\xfa:";

// "The program was not found."
constexpr const char kProgramNotFound[] =
    "\xe4\xfa\xe5\xeb\xf0\xe9\xfa \xec\xe0 \xf0\xee\xf6\xe0\xe4.";

// "No right to start the program."
constexpr const char kLaunchAccessDenied[] =
    "\xe0\xe9\xef \xe4\xf8\xf9\xe0\xe4 \xec\xe4\xf4\xf2\xe9\xec \xe0\xfa "
    "\xe4\xfa\xe5\xeb\xf0\xe9\xfa.";

// "Error number (the code follows)"
constexpr const char kErrorNumber[] = "\xf9\xe2\xe9\xe0\xe4 \xee\xf1\xf4\xf8 ";

// The completion dialog's instructions, one entry a line.
constexpr const char* const kCompletionMemoLines[] = {
    "\xfa\xe5\xeb\xf0\xe9\xfa \xe4\xe4\xfa\xf7\xf0\xe4 \xf1\xe9\xe9\xee\xe4 \xe0\xfa "
    "\xfa\xe4\xec\xe9\xea \xe4\xf2\xfa\xf7\xfa \xe4\xf7\xe1\xf6\xe9\xed.",  // The installation
                                                                            // program has finished
                                                                            // copying files.
    "\xee\xf2\xf8\xeb\xfa \xf1\xf7\xe5\xf8\xec \xfa\xe5\xf4\xf2\xec \xe1\xe0\xe5\xf4\xef "
    "\xe0\xe5\xe8\xe5\xee\xe8\xe9 \xec\xe0\xe7\xf8 \xec\xe7\xe9\xf6\xe4 \xf2\xec ",  // The Skorel
                                                                                     // system will
                                                                                     // start
                                                                                     // automatically
                                                                                     // after you
                                                                                     // press
    "\xeb\xf4\xfa\xe5\xf8 \xe0\xe9\xf9\xe5\xf8 \xe1\xee\xf1\xea \xe6\xe4.",  // the OK button on
                                                                             // this screen.
    "\xf2\xec \xee\xf0\xfa \xec\xf1\xe9\xe9\xed \xe0\xfa \xfa\xe4\xec\xe9\xea "
    "\xe4\xf2\xe3\xeb\xe5\xef \xf2\xec\xe9\xea \xec\xe1\xf6\xf2 \xe0\xfa ",  // To finish the update
                                                                             // you must carry out
    "\xe4\xf4\xf2\xe5\xec\xe5\xfa \xe4\xe1\xe0\xe5\xfa \xe1\xee\xf2\xf8\xeb\xfa "
    "\xf1\xf7\xe5\xf8\xec (\xec\xe0\xe7\xf8 \xe4\xf4\xf2\xec\xfa\xe4 "
    "\xe4\xe0\xe5\xe8\xe5\xee\xe8\xe9\xfa):",  // the following actions in the Skorel system, after
                                               // it has started automatically:
    "",
    "1. \xf2\xe1\xe5\xf8 \xec\xee\xf1\xea 1.7.8",  // 1. Go to screen 1.7.8
    "2. \xe4\xf7\xec\xe3 - 417 ",                  // 2. Type - the code
    "3. \xe4\xf7\xec\xe3 - ENTER",                 // 3. Type - ENTER
    "",
    "\xf9\xe9\xed \xec\xe1,",  // Note:
    "\xfa\xe5\xeb\xf0\xe9\xfa \xe4\xe4\xfa\xf7\xf0\xe4 \xe4\xe5\xf1\xe9\xf4\xe4 "
    "\xf7\xe9\xf6\xe5\xf8 \xe3\xf8\xea \xec\xf9\xe5\xec\xe7\xef \xe4\xf2\xe1\xe5\xe3\xe4. "
    "\xe9\xf9 ",  // the installation program has added a shortcut to the desktop. You must
    "\xec\xe4\xf4\xf2\xe9\xec \xe0\xfa \xee\xf2\xf8\xeb\xfa \xf1\xf7\xe5\xf8\xec "
    "\xee\xf7\xe9\xf6\xe5\xf8 \xe3\xf8\xea \xe6\xe4 \xe1\xec\xe1\xe3!",  // start the Skorel system
                                                                         // from this shortcut only!
};

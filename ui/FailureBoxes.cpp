#include "ui/FailureBoxes.h"

#include <windows.h>

#include <algorithm>

#include "forms/HebrewBox.h"
#include "platform/JoinedText.h"
#include "platform/SystemError.h"
#include "platform/SystemText.h"
#include "platform/Text1255.h"
#include "resources/WindowTexts.h"

namespace {

struct Reason {
    DWORD code;
    const char* text;
};

const Reason kCopyReasons[] = {
    {ERROR_SHARING_VIOLATION, kFileInUse},
    {ERROR_LOCK_VIOLATION, kFileInUse},
    {ERROR_USER_MAPPED_FILE, kFileInUse},
    {ERROR_ACCESS_DENIED, kNoRightToWrite},
    {ERROR_WRITE_PROTECT, kNoRightToWrite},
    // What ShellExecuteEx gives when the user does not approve the elevated instance.
    {ERROR_CANCELLED, kApprovalNotGiven},
    // The target is created where it is missing: only the source can be not found.
    {ERROR_FILE_NOT_FOUND, kSourceMissing},
    {ERROR_DISK_FULL, kDiskFull},
    {ERROR_HANDLE_DISK_FULL, kDiskFull},
    {kDesktopFolderUnknown, kDesktopUnknown},
    {kFolderInTheWay, kFolderInTheWayText},
    {kLinkOnThePath, kLinkOnThePathText},
};

// What ShellExecuteA returns when the program did not start.
const Reason kLaunchReasons[] = {
    {SE_ERR_FNF, kProgramNotFound},
    {SE_ERR_PNF, kProgramNotFound},
    {SE_ERR_ACCESSDENIED, kLaunchAccessDenied},
};

template <size_t N>
const char* ReasonFor(const Reason (&reasons)[N], DWORD code) {
    for (const Reason& reason : reasons)
        if (reason.code == code) return reason.text;
    return nullptr;
}

// Through std::to_string: std::to_wstring brings the library's whole wide printf with it.
std::wstring ErrorNumber(DWORD code) {
    return platform::FromWindows1255(platform::Joined({kErrorNumber, std::to_string(code), "."}));
}

std::wstring CopyReason(DWORD error) {
    if (const char* reason = ReasonFor(kCopyReasons, error))
        return platform::FromWindows1255(reason);
    const std::wstring system = platform::SystemErrorText(error);
    return system.empty() ? ErrorNumber(error) : system;
}

std::wstring LaunchReason(int code) {
    if (const char* reason = ReasonFor(kLaunchReasons, code))
        return platform::FromWindows1255(reason);
    return ErrorNumber(code);
}

// The headline, the path on a line of its own, and the reason after an empty line. The path
// is the system's, in its code page.
std::wstring BoxText(const char* headline, const std::string& path, const std::wstring& reason) {
    return platform::Joined({platform::FromWindows1255(headline), L"\n",
                             platform::FromSystemCodePage(path), L"\n\n", reason});
}

// The programs that hold the file, a line each, and what to do about them.
std::wstring HoldersText(const platform::FileHolders& holders) {
    if (!holders.count) return std::wstring();
    const std::wstring process = platform::FromWindows1255(kHeldByProcess);
    std::wstring text = platform::Joined({L"\n\n", platform::FromWindows1255(kHeldBy)});
    for (UINT at = 0; at < holders.count; ++at) {
        wchar_t line[96];
        wsprintfW(line, L"\n%s%s%lu)", holders.listed[at].name, process.c_str(),
                  holders.listed[at].processId);
        text += line;
    }
    return platform::Joined({text, L"\n", platform::FromWindows1255(kCloseThemAndRetry)});
}

// Retry is the default (Enter), Skip the cancel button (Escape); the restart only where a
// held file may wait for it. In the box of three, the Try Again button stands for Retry.
const platform::BoxButton kChoices[] = {
    {IDRETRY, kRetryCaption, IDTRYAGAIN},
    {IDCONTINUE, kAtRestartCaption, 0},
    {IDCANCEL, kSkipCaption, 0},
};
const platform::BoxButton kRetryOrSkip[] = {{IDRETRY, kRetryCaption, 0},
                                            {IDCANCEL, kSkipCaption, 0}};

CopyAnswer AnswerOf(int pressed) {
    if (pressed == IDRETRY) return CopyAnswer::Retry;
    return pressed == IDCONTINUE ? CopyAnswer::AtRestart : CopyAnswer::Skip;
}

}  // namespace

CopyAnswer AskAboutFailedCopy(const CopyFailure& failure) {
    const std::wstring head = BoxText(kCopyFailedText, failure.target, CopyReason(failure.error));
    // The holders follow an empty line and the line that names them: where the screen is too
    // low for all, the last give way to how many more there are.
    const platform::ShortenedList holders = {
        static_cast<size_t>(std::count(head.begin(), head.end(), L'\n')) + 3, failure.holders.count,
        platform::FromWindows1255(kMoreHolders)};
    const bool restart = failure.restartOffered;
    const std::vector<platform::BoxButton> buttons =
        restart
            ? std::vector<platform::BoxButton>(std::begin(kChoices), std::end(kChoices))
            : std::vector<platform::BoxButton>(std::begin(kRetryOrSkip), std::end(kRetryOrSkip));
    const UINT type =
        restart ? MB_CANCELTRYCONTINUE | MB_DEFBUTTON2 : MB_RETRYCANCEL | MB_DEFBUTTON1;
    return AnswerOf(platform::ShowHebrewBox(platform::Joined({head, HoldersText(failure.holders)}),
                                            kCopyFailedCaption, type | MB_ICONWARNING, buttons,
                                            failure.holders.count ? &holders : nullptr));
}

void TellNoProductIn(const std::string& folder) {
    platform::ShowHebrewBox(
        BoxText(kNoProductText, folder, platform::FromWindows1255(kNothingChanged)),
        kNoProductCaption, MB_OK | MB_ICONWARNING, {{IDOK, kOkCaption}});
}

void TellDevicePath(const std::string& folder) {
    platform::ShowHebrewBox(
        BoxText(kDevicePathText, folder, platform::FromWindows1255(kNothingChanged)),
        kNoProductCaption, MB_OK | MB_ICONWARNING, {{IDOK, kOkCaption}});
}

void TellNotTheUpdatesFiles(const std::string& file) {
    platform::ShowHebrewBox(BoxText(kNotTheUpdatesFilesText, file,
                                    platform::FromWindows1255(platform::Joined(
                                        {kGetTheUpdateAgain, " ", kNothingChanged}))),
                            kNotTheUpdatesFilesCaption, MB_OK | MB_ICONERROR, {{IDOK, kOkCaption}});
}

void TellFailedLaunch(const std::string& program, int code) {
    platform::ShowHebrewBox(BoxText(kLaunchFailedText, program, LaunchReason(code)),
                            kLaunchFailedCaption, MB_OK | MB_ICONERROR, {{IDOK, kOkCaption}});
}

#include "engine/Update.h"

#include <windows.h>

#include "engine/CopyPlan.h"
#include "engine/InstallPath.h"
#include "engine/InstallSearch.h"
#include "engine/UpdateTexts.h"
#include "platform/Registry.h"

namespace {

const char kShellFoldersKey[] =
    "\\software\\microsoft\\windows\\currentversion\\explorer\\shell folders";
const char kDesktopValue[] = "desktop";
const char kInstallationKey[] = "\\software\\skorel systems\\skorel";
const char kInstallPathValue[] = "path";

const char kLaunchVerb[] = "open";
const char kLaunchParameters[] = " -w 30 -k 10";
constexpr int kConfirmCancelled = 2;

std::string InInstallation(const char* name) { return InstallPath + "\\" + name; }

std::string TargetOf(const CopyStep& step) {
    switch (step.folder) {
        case TargetFolder::Installation:
            return InInstallation(step.target);
        case TargetFolder::Desktop:
            return ReadDesktopFolder() + "\\" + step.target;
        case TargetFolder::Fixed:
            break;
    }
    return step.target;
}

// A failed copy is passed over: the next step runs regardless. False when the program is
// ending: the step is not run.
bool RunCopyStep(UpdateInteraction& ui, const CopyStep& step) {
    ui.SetStatusText(step.statusText);
    if (ui.Ending()) return false;
    CopyFileA(step.source, TargetOf(step).c_str(), FALSE);
    return true;
}

bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

// A bare "x:" names the drive's current folder, not its root.
std::string WorkingFolderOf(const std::string& folder) {
    if (folder.size() == 2 && folder[1] == ':') return folder + "\\";
    return folder;
}

// A failed launch shows nothing and changes nothing.
void LaunchProduct(HWND owner) {
    ShellExecuteA(owner, kLaunchVerb, InInstallation(kProductProgram).c_str(), kLaunchParameters,
                  WorkingFolderOf(InstallPath).c_str(), SW_SHOWNORMAL);
}

}  // namespace

std::string ReadDesktopFolder() {
    return platform::RegistryKey(HKEY_CURRENT_USER, kShellFoldersKey).ReadString(kDesktopValue);
}

void SaveInstallPath(const std::string& folder) {
    platform::RegistryKey(HKEY_CURRENT_CONFIG, kInstallationKey)
        .WriteString(kInstallPathValue, folder);
}

void RunUpdate(UpdateInteraction& ui) {
    ui.SetStatusText(kLocateText);
    ui.ShowStatus();

    InstallPath.clear();
    LocateInstallation();
    if (ui.Ending()) return;
    if (InstallPath.empty()) {
        ui.AskForFolder();
        if (ui.Ending()) return;
        // No folder: copying into the current drive's root would spill files and erase the
        // record of the installation.
        if (IsBlank(InstallPath)) {
            ui.CloseStatus();
            ui.ReportNoFolderGiven();
            return;
        }
    }

    for (const CopyStep& step : kCopyPlan) {
        if (!RunCopyStep(ui, step)) return;
    }
    if (ui.Ending()) return;
    SaveInstallPath(InstallPath);
    ui.CloseStatus();

    if (ui.ConfirmLaunch() == kConfirmCancelled || ui.Ending()) return;
    LaunchProduct(ui.MainWindow());
}

#include "ui/main.h"

#include <windows.h>

#include "engine/CommandLine.h"
#include "engine/boundary/ElevatedInstance.h"
#include "engine/boundary/ElevatedSteps.h"
#include "engine/InstallPath.h"
#include "engine/RunLog.h"
#include "engine/Unattended.h"
#include "engine/Update.h"
#include "forms/Application.h"
#include "platform/DllSearchGuard.h"
#include "platform/TokenElevation.h"
#include "resources/Layouts.h"
#include "ui/CommandLineBoxes.h"
#include "ui/FormStatus_un.h"
#include "ui/OKBottomDlg_un.h"
#include "ui/WindowInteraction.h"
#include "ui/getdir_un.h"

Tform1* form1;

namespace {

// How Install runs the update: with the command line's folder, when it gives one.
UpdateRequest installRequest;

// A service's window station, or session 0's, shows nobody its windows.
bool CanShowWindows() {
    USEROBJECTFLAGS flags = {};
    DWORD needed = 0;
    const HWINSTA station = GetProcessWindowStation();
    if (!station || !GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, &needed))
        return true;
    return (flags.dwFlags & WSF_VISIBLE) != 0;
}

int RunWithWindows() {
    platform::Application& application = platform::App();
    application.Initialize();
    application.CreateForm(form1);
    // Not elevated, Install may lead to Windows' prompt.
    if (!platform::RunsElevated()) form1->BitBtn1.ShowShield();
    application.CreateForm(getdirform);
    application.CreateForm(FormStatus);
    application.CreateForm(OKBottomDlg);
    application.Run();
    InstallPath = std::string();
    return kExitDone;
}

}  // namespace

Tform1::Tform1()
    : Form(layouts::kForm1),
      BitBtn1(*this, IDC_MAIN_BITBTN1),
      Button2(*this, IDC_MAIN_BUTTON2),
      skorelsystem2(*this, IDC_MAIN_SKORELSYSTEM2),
      skorelsystem(*this, IDC_MAIN_SKORELSYSTEM) {
    OnShow = [this] { FormShow(); };
    BitBtn1.OnClick = [this] { BitBtn1Click(); };
    Button2.OnClick = [this] { Button2Click(); };
}

// Enter or Space starts the update at once.
void Tform1::FormShow() { BitBtn1.SetFocus(); }

// Not elevated, the update hands the steps that need an administrator to an elevated instance.
void Tform1::BitBtn1Click() {
    WindowInteraction windows;
    ElevatedSteps elevated;
    UpdateRequest request = installRequest;
    // Elevated, this process may have the system replace a held file at the next start.
    if (!platform::RunsElevated())
        request.machineWide = &elevated;
    else
        request.mayScheduleRestart = true;
    RunUpdate(windows, request);
}

void Tform1::Button2Click() { Close(); }

// The unattended run branches off before anything makes a window: not even the application
// window, which would carry a task-bar button. Reading the command line loads no DLL and can
// show nothing, so the unattended run's error mode still comes before anything else.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const CommandLine options = ReadCommandLine(GetCommandLineW());
    if (options.unattended) PrepareUnattendedProcess();
    platform::RestrictDllSearchToSystemFolder();
    if (IsElevatedInstanceCall(GetCommandLineA())) return RunElevatedInstance(GetCommandLineA());
    // A line that asks for /S in any form, or a run where no one can see a window, shows no
    // box: one would wait for an answer that nobody can give.
    const bool noBox = options.unattended || options.unattendedAsked || !CanShowWindows();
    if (options.problem != CommandLineProblem::None) {
        if (!noBox) TellBadCommandLine(options);
        return kExitBadCommandLine;
    }
    if (options.unattended) return RunUnattended(options);
    if (noBox) return kExitBadCommandLine;
    if (options.help) {
        ShowCommandLineHelp();
        return kExitDone;
    }
    if (options.logFile) RunLogPath = *options.logFile;
    installRequest.folder = options.folder;
    return RunWithWindows();
}

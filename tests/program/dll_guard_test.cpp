// A DLL planted in the update folder must never be loaded. The update program cannot show it
// under Wine by itself: its own start, CoInitialize and ShellExecuteA load no DLL by search
// there (measured). dll_guard_probe is the seam: it starts with the program's real guard and
// then loads DLLs by bare name, the way system code loads them on Windows.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/program/BuiltFile.h"
#include "tests/support/TestFiles.h"

namespace {

// Names that system DLLs load by bare name on Windows, and that attacks on installers plant.
// Under Wine, a file of each of these names in the program's folder is loaded when nothing
// restricts the search (the control case below shows it).
const char* const kPlantedNames[] = {
    "dwmapi.dll",     // desktop composition, loaded by the window code from Vista on
    "propsys.dll",    // property system, loaded by the shell from Vista on
    "userenv.dll",    // user profiles, loaded by the shell and COM
    "apphelp.dll",    // application compatibility, loaded when a program is started
    "cryptbase.dll",  // loaded by advapi32 on Windows 7
    "clbcatq.dll",    // COM+ catalogue, loaded by COM to look up a class
};

struct ProbeRun {
    DWORD exitCode = 0;
    bool finished = false;
};

// The update folder: the probe as the program, the planted DLLs and the product beside it.
std::string MakeUpdateFolder(const std::string& name) {
    const std::string folder = "d:\\" + name;
    testfiles::MakeFolders(folder);
    auto place = [&](const char* built, const std::string& name) {
        EXPECT_TRUE(CopyFileA(BuiltFile(built).c_str(), (folder + "\\" + name).c_str(), FALSE))
            << built << " as " << name;
    };
    place(DLL_GUARD_PROBE, "update.exe");
    place(FAKE_PRODUCT, "qmx.exe");
    for (const char* planted : kPlantedNames) place(PLANTED_DLL, planted);
    return folder;
}

// Started from the update folder, as the user starts the update.
ProbeRun RunProbe(const std::string& folder, const std::vector<std::string>& arguments) {
    std::string commandLine = "\"" + folder + "\\update.exe\"";
    for (const std::string& argument : arguments) commandLine += " " + argument;
    std::vector<char> command(commandLine.begin(), commandLine.end());
    command.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    ProbeRun run;
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &process)) {
        ADD_FAILURE() << "cannot start " << commandLine;
        return run;
    }
    run.finished = WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0;
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return run;
}

bool WasLoaded(const std::string& folder, const char* planted) {
    return GetFileAttributesA((folder + "\\" + planted + ".loaded").c_str()) !=
           INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> PlantedNames() {
    return std::vector<std::string>(std::begin(kPlantedNames), std::end(kPlantedNames));
}

TEST(DllSearchGuard, KeepsEveryPlantedDllUnloaded) {
    const std::string folder = MakeUpdateFolder("guarded");
    const ProbeRun run = RunProbe(folder, PlantedNames());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    for (const char* planted : kPlantedNames)
        EXPECT_FALSE(WasLoaded(folder, planted)) << planted << " was loaded from " << folder;
}

// The control: without the guard this system does take the planted files, so the case above
// can fail.
TEST(DllSearchGuard, WithoutItThePlantedDllsAreLoaded) {
    const std::string folder = MakeUpdateFolder("unguarded");
    std::vector<std::string> arguments = {"--without-guard"};
    for (const std::string& name : PlantedNames()) arguments.push_back(name);
    const ProbeRun run = RunProbe(folder, arguments);
    ASSERT_TRUE(run.finished);
    for (const char* planted : kPlantedNames)
        EXPECT_TRUE(WasLoaded(folder, planted)) << planted << " was not loaded from " << folder;
}

// What the program does after the guard still works: COM starts and ShellExecuteA starts
// the product.
TEST(DllSearchGuard, LeavesComAndProgramLaunchWorking) {
    const std::string folder = MakeUpdateFolder("launching");
    const ProbeRun run = RunProbe(folder, {"\"" + folder + "\\qmx.exe\""});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u) << "2: CoInitialize failed, 3: ShellExecuteA failed";
    EXPECT_TRUE(testfiles::WaitForFile(folder + "\\launch.txt")) << "the product did not start";
}

}  // namespace

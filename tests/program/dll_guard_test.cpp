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

// CryptoAPI's DLLs, which a bound program's check of the update's files calls: from Windows 7 on
// advapi32 forwards its functions to cryptsp.dll, which is no known DLL, and they load the
// provider rsaenh.dll by the bare name it is registered under. Where the program's folder is
// searched (XP, Vista and 7 without KB2533623), planted copies there would be taken, unless the
// program has loaded the system's first, as it does before any digest. (Wine's own advapi32
// loads rsaenh.dll by its full path: here only cryptsp.dll shows what the program does.)
const char* const kPlantedCryptoNames[] = {"cryptsp.dll", "rsaenh.dll"};

std::string MakeDigestFolder(const std::string& name) {
    const std::string folder = "d:\\" + name;
    testfiles::MakeFolders(folder);
    EXPECT_TRUE(
        CopyFileA(BuiltFile(DIGEST_PROBE).c_str(), (folder + "\\update.exe").c_str(), FALSE));
    for (const char* planted : kPlantedCryptoNames)
        EXPECT_TRUE(
            CopyFileA(BuiltFile(PLANTED_DLL).c_str(), (folder + "\\" + planted).c_str(), FALSE))
            << planted;
    return folder;
}

TEST(DllSearchGuard, DigestLoadsNoPlantedCryptoDll) {
    const std::string folder = MakeDigestFolder("digest");
    const ProbeRun run = RunProbe(folder, {});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u)
        << "1: wrong digest, 2: rsaenh.dll, 4: cryptsp.dll not the system's";
    for (const char* planted : kPlantedCryptoNames)
        EXPECT_FALSE(WasLoaded(folder, planted)) << planted << " was loaded from " << folder;
}

// The control: loaded by bare name before the program has loaded them, the planted files are
// the ones found, so the case above can fail.
TEST(DllSearchGuard, CryptoDllsByBareNameAloneAreThePlantedOnes) {
    const std::string folder = MakeDigestFolder("bare");
    const ProbeRun run = RunProbe(folder, {"--bare-first"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode & 6u, 6u) << "rsaenh.dll and cryptsp.dll found in " << folder;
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

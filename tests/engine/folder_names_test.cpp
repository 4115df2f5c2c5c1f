// Folder names with letters the system's code page lacks, in each code page the tests are run
// in (CODE_PAGE names it: 1252 Western, 1255 Hebrew, 65001 UTF-8). The search walks them by
// their own names and records a path the 8-bit functions can open; a name that merely looks
// like another leads nowhere else; the program's own folders are read whole.
#include <gtest/gtest.h>
#include <objbase.h>
#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/CommandLine.h"
#include "engine/InstallPath.h"
#include "engine/InstallSearch.h"
#include "engine/RunLog.h"
#include "engine/Update.h"
#include "platform/AnsiPath.h"
#include "platform/SystemText.h"
#include "tests/support/Processes.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/UpdateFiles.h"

namespace {

using namespace std::string_literals;
using platform::Utf8;
using testfiles::kUpdateFiles;

const wchar_t kTurkish[] = L"\u015eirket";                                 // Şirket
const wchar_t kRussian[] = L"\u0414\u043c\u0438\u0442\u0440\u0438\u0439";  // Дмитрий
const wchar_t kFullwidth[] = L"\uff41\uff50\uff50";                        // ａｐｐ
const wchar_t kMacronA[] = L"\u0101";                                      // ā

bool IsUtf8CodePage() { return GetACP() == CP_UTF8; }

void MakeFolders(const std::wstring& path) {
    for (size_t slash = path.find(L'\\', 3);; slash = path.find(L'\\', slash + 1)) {
        CreateDirectoryW(path.substr(0, slash).c_str(), nullptr);
        if (slash == std::wstring::npos) break;
    }
    ASSERT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES) << Utf8(path);
}

void PlaceFile(const std::wstring& path, const std::string& content = "x") {
    MakeFolders(path.substr(0, path.rfind(L'\\')));
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << Utf8(path);
    DWORD written = 0;
    ::WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
}

std::optional<std::string> ReadFile(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string content(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    ::ReadFile(file, content.data(), static_cast<DWORD>(content.size()), &read, nullptr);
    CloseHandle(file);
    return content.substr(0, read);
}

void InstallProduct(const std::wstring& folder) {
    MakeFolders(folder);
    const std::wstring product = platform::FromSystemCodePage(testfiles::BuildFile(FAKE_PRODUCT));
    ASSERT_TRUE(CopyFileW(product.c_str(), (folder + L"\\qmx.exe").c_str(), FALSE));
}

// The path an 8-bit function must be given for the folder: on the UTF-8 code page its own; else
// each name the code page lacks letters for by the short alias its listing reports.
std::string ExpectedEightBitPath(const std::wstring& folder) {
    if (IsUtf8CodePage()) return Utf8(folder);
    std::string path;
    for (size_t start = 0;;) {
        const size_t end = folder.find(L'\\', start);
        const std::wstring prefix = folder.substr(0, end);
        bool lost = false;
        std::string name = platform::InSystemCodePage(prefix.substr(start), &lost);
        if (lost) {
            WIN32_FIND_DATAW entry{};
            HANDLE found = FindFirstFileW(prefix.c_str(), &entry);
            EXPECT_NE(found, INVALID_HANDLE_VALUE) << Utf8(prefix);
            if (found != INVALID_HANDLE_VALUE) FindClose(found);
            name = platform::InSystemCodePage(entry.cAlternateFileName, &lost);
            EXPECT_FALSE(lost || name.empty()) << "no short alias for " << Utf8(prefix);
        }
        path += (start ? "\\" : "") + name;
        if (end == std::wstring::npos) return path;
        start = end + 1;
    }
}

class FolderNames : public testing::Test {
protected:
    void SetUp() override {
        const char* codePage = std::getenv("CODE_PAGE");
        ASSERT_TRUE(codePage) << "run with CODE_PAGE set to the code page its locale gives";
        ASSERT_EQ(GetACP(), static_cast<UINT>(std::atoi(codePage)))
            << "the locale did not give the code page";
    }
};

// Stands in for the windows: confirms the launch, passes over a failed copy.
class ConfirmingInteraction : public UpdateInteraction {
public:
    std::vector<std::string> failures;
    void SetStatusText(const std::string&) override {}
    void ShowStatus() override {}
    void CloseStatus() override {}
    void AskForFolder() override { failures.push_back("asked for the folder"); }
    void ReportNoFolderGiven() override {}
    void ReportNoProductIn(const std::string& folder) override {
        failures.push_back("no product in " + folder);
    }
    void ReportDevicePath(const std::string& folder) override {
        failures.push_back("device path " + folder);
    }
    int ConfirmLaunch() override { return 1; }
    bool Ending() override { return false; }
    void WhenSessionEnds(platform::FunctionRef<void()>) override {}
    HWND MainWindow() override { return nullptr; }
    CopyAnswer CopyFailed(const CopyFailure& failure) override {
        failures.push_back("copy failed " + failure.target + ": " + std::to_string(failure.error));
        return CopyAnswer::Skip;
    }
    void LaunchFailed(const std::string& program, int) override {
        failures.push_back("launch failed " + program);
    }
    void LookAtQueue() override {}
};

const char kUpdateFolder[] = "g:\\update";
const char kDesktop[] = "h:\\desktop";
const char kLog[] = "h:\\update.log";

class FolderNamesUpdate : public FolderNames {
protected:
    void SetUp() override {
        FolderNames::SetUp();
        CoInitialize(nullptr);
        for (const char* name : kUpdateFiles)
            testfiles::PlaceFile(kUpdateFolder + "\\"s + name, "update's "s + name);
        ASSERT_TRUE(SetCurrentDirectoryA(kUpdateFolder));
        testfiles::MakeFolders(kDesktop);
        testregistry::SetValue(HKEY_CURRENT_USER, testregistry::kShellFolders, "desktop", REG_SZ,
                               kDesktop + "\0"s);
        testregistry::DeleteValue(HKEY_CURRENT_CONFIG, testregistry::kInstallation, "path");
        InstallPath.clear();
        RunLogPath = kLog;
    }
    void TearDown() override {
        platform::SetShortPathForTests(nullptr);
        SetCurrentDirectoryA("c:\\");
        CoUninitialize();
    }

    static std::string Recorded() {
        const auto value =
            testregistry::ReadValue(HKEY_CURRENT_CONFIG, testregistry::kInstallation, "path");
        return value ? std::string(value->data.c_str()) : "(none)";
    }

    ConfirmingInteraction ui;
};

struct FolderCase {
    const char* name;
    std::wstring folder;
};

void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

const FolderCase kFolderCases[] = {
    {"Turkish", L"d:\\"s + kTurkish + L"\\sys"},
    {"Russian", L"d:\\"s + kRussian + L"\\sys"},
    {"Fullwidth", L"d:\\"s + kFullwidth + L"\\sys"},
    {"RussianBelowPlainNames", L"d:\\Users\\"s + kRussian + L"\\apps\\sys"},
};

class FolderFound : public FolderNamesUpdate, public testing::WithParamInterface<FolderCase> {};

// Found by the search, recorded, copied into and launched by the one path the 8-bit functions
// can open; the log names the long path too.
TEST_P(FolderFound, IsRecordedCopiedIntoAndLaunchedByItsEightBitPath) {
    const std::wstring& folder = GetParam().folder;
    InstallProduct(folder);
    const std::string expected = ExpectedEightBitPath(folder);
    ASSERT_EQ(expected.find('?'), std::string::npos) << expected;

    RunUpdate(ui);

    EXPECT_EQ(InstallPath, expected);
    EXPECT_EQ(Recorded(), expected);
    EXPECT_EQ(ui.failures, std::vector<std::string>());
    for (size_t step = 0; step < 8; ++step) {
        if (step == 4 || step == 7) continue;  // c:\mark.ico and the launcher
        EXPECT_EQ(ReadFile(folder + L"\\" + platform::FromSystemCodePage(kUpdateFiles[step])),
                  "update's "s + kUpdateFiles[step])
            << kUpdateFiles[step];
    }
    std::optional<std::string> launch;
    for (int waited = 0; !(launch = ReadFile(folder + L"\\launch.txt")) && waited < 10000;
         waited += 20)
        Sleep(20);
    ASSERT_TRUE(launch) << "the product was not started";
    EXPECT_EQ(launch->substr(0, launch->find('\n')), "\"" + expected + "\\qmx.exe\"  -w 30 -k 10");

    const std::string log = testfiles::ReadFile(kLog).value_or("");
    EXPECT_NE(log.find(Utf8(folder)), std::string::npos) << "no long path in the log:\n" << log;
    EXPECT_NE(log.find(", found \"" + Utf8(platform::FromSystemCodePage(expected)) + "\""),
              std::string::npos)
        << log;
}

INSTANTIATE_TEST_SUITE_P(Names, FolderFound, testing::ValuesIn(kFolderCases),
                         [](const testing::TestParamInfo<FolderCase>& info) {
                             return std::string(info.param.name);
                         });

// A volume that makes no short names, which Wine cannot be made to be: the system's answer for
// a name without an alias is the long name itself.
DWORD WINAPI NoShortNames(LPCWSTR path, LPWSTR shortened, DWORD size) {
    const DWORD length = static_cast<DWORD>(wcslen(path));
    if (length >= size) return length + 1;
    wcscpy(shortened, path);
    return length;
}

// Out of reach without short names: passed over, and the log says why; the walk goes on.
TEST_F(FolderNamesUpdate, FolderWithoutAnEightBitPathIsPassedOverAndToldWhy) {
    const std::wstring unreachable = L"d:\\"s + kRussian + L"\\sys";
    InstallProduct(unreachable);
    InstallProduct(L"e:\\apps\\sys");
    platform::SetShortPathForTests(NoShortNames);

    RunUpdate(ui);

    const std::string log = testfiles::ReadFile(kLog).value_or("");
    if (IsUtf8CodePage()) {
        EXPECT_EQ(Recorded(), Utf8(unreachable)) << "every name converts on the UTF-8 code page";
        return;
    }
    EXPECT_EQ(InstallPath, "e:\\apps\\sys");
    EXPECT_EQ(Recorded(), "e:\\apps\\sys");
    EXPECT_NE(log.find("out of reach"), std::string::npos) << log;
    EXPECT_NE(log.find(Utf8(unreachable)), std::string::npos) << log;
}

struct LookAlikeCase {
    const char* name;
    void (*build)(const std::wstring& base);
};

void PrintTo(const LookAlikeCase& c, std::ostream* out) { *out << c.name; }

void SetMarks(const std::wstring& path, DWORD marks) {
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), marks)) << Utf8(path);
}

// Where a code page gives a name by a near match ("a" for "ā"), the walk must not be led into
// the entry of that other name.
const LookAlikeCase kLookAlikeCases[] = {
    {"VisibleFolderBesideAHiddenOneOfTheNearMatch",
     [](const std::wstring& base) {
         MakeFolders(base + L"\\" + kMacronA);
         InstallProduct(base + L"\\a");
         SetMarks(base + L"\\a", FILE_ATTRIBUTE_HIDDEN);
     }},
    {"FileBesideAHiddenFolderOfTheNearMatch",
     [](const std::wstring& base) {
         PlaceFile(base + L"\\" + kMacronA);
         InstallProduct(base + L"\\a");
         SetMarks(base + L"\\a", FILE_ATTRIBUTE_HIDDEN);
     }},
    {"ProductNameInFullwidthLetters",
     [](const std::wstring& base) {
         PlaceFile(base + L"\\\uff51\uff4d\uff58.\uff45\uff58\uff45");  // ｑｍｘ.ｅｘｅ
     }},
    {"ProductNameInFullwidthLettersBelowAForeignName",
     [](const std::wstring& base) {
         PlaceFile(base + L"\\" + kRussian + L"\\\uff51\uff4d\uff58.\uff45\uff58\uff45");
     }},
};

class LookAlikes : public FolderNames, public testing::WithParamInterface<LookAlikeCase> {};

TEST_P(LookAlikes, LeadToNoProduct) {
    const std::wstring base = L"d:\\"s + platform::FromSystemCodePage(GetParam().name);
    MakeFolders(base);
    ASSERT_NO_FATAL_FAILURE(GetParam().build(base));

    SearchResult result = "stale"s;
    SearchFolder(platform::InSystemCodePage(base), result);

    EXPECT_EQ(result, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Names, LookAlikes, testing::ValuesIn(kLookAlikeCases),
                         [](const testing::TestParamInfo<LookAlikeCase>& info) {
                             return std::string(info.param.name);
                         });

// /D= and /LOG= are checked against the code page: refused where it lacks the letters, taken
// on the UTF-8 code page, which has them all.
TEST_F(FolderNames, FolderAndLogOptionsAreTakenWhereTheCodePageHasTheirLetters) {
    const std::wstring folder = L"d:\\"s + kTurkish + L"\\" + kRussian;
    for (const auto& [line, problem] :
         {std::pair{L"update /S \"/LOG=" + folder + L".log\"",
                    CommandLineProblem::LogFileNotInCodePage},
          std::pair{L"update /S /D=" + folder, CommandLineProblem::FolderNotInCodePage}}) {
        SCOPED_TRACE(Utf8(line));
        const CommandLine options = ReadCommandLine(line);
        if (IsUtf8CodePage()) {
            EXPECT_EQ(options.problem, CommandLineProblem::None);
            EXPECT_EQ(options.folder ? *options.folder : *options.logFile + "",
                      options.folder ? Utf8(folder) : Utf8(folder + L".log"));
        } else {
            EXPECT_EQ(options.problem, problem);
        }
    }
}

// The program started from a folder, with a temporary folder and a desktop, whose names the
// code page cannot give: it reads them whole and every copy lands.
class ProgramInForeignFolders : public FolderNames {
protected:
    void SetUp() override {
        FolderNames::SetUp();
        for (const char* name : kUpdateFiles)
            PlaceFile(updateFolder + L"\\" + platform::FromSystemCodePage(name),
                      "update's "s + name);
        const std::wstring program =
            platform::FromSystemCodePage(testfiles::BuildFile(UPDATE_PROGRAM));
        ASSERT_TRUE(CopyFileW(program.c_str(), (updateFolder + L"\\update.exe").c_str(), FALSE));
        MakeFolders(temp);
        MakeFolders(desktop);
        InstallProduct(L"e:\\apps\\sys");
        // The session's desktop process writes its own desktop into the value once it starts:
        // it is let do so before the test sets it.
        GetDesktopWindow();
        SetDesktop();
        testregistry::DeleteValue(HKEY_CURRENT_CONFIG, testregistry::kInstallation, "path");
    }

    void SetDesktop() {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER,
                                  platform::FromSystemCodePage(testregistry::kShellFolders).c_str(),
                                  0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, L"desktop", 0, REG_SZ, reinterpret_cast<const BYTE*>(desktop.c_str()),
                       static_cast<DWORD>((desktop.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }

    // Runs the program by its long path, with the temporary folder given, as Explorer would.
    DWORD Run(const std::wstring& arguments) {
        std::wstring line = L"\"" + updateFolder + L"\\update.exe\" " + arguments;
        // This process's environment, the temporary folder changed: Wine takes the locale, and
        // with it the code page, from it too.
        std::wstring environment;
        wchar_t* const inherited = GetEnvironmentStringsW();
        for (const wchar_t* variable = inherited; *variable; variable += wcslen(variable) + 1) {
            const std::wstring text = variable;
            if (_wcsnicmp(variable, L"TEMP=", 5) && _wcsnicmp(variable, L"TMP=", 4))
                environment += text + L'\0';
        }
        FreeEnvironmentStringsW(inherited);
        for (const wchar_t* variable : {L"TEMP=", L"TMP="}) environment += variable + temp + L'\0';
        environment += L'\0';
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE,
                            CREATE_UNICODE_ENVIRONMENT, environment.data(), L"g:\\", &startup,
                            &process)) {
            ADD_FAILURE() << "not started: " << GetLastError();
            return 999;
        }
        return testprocesses::ExitCodeOnceEnded(process, 999);
    }

    const std::wstring updateFolder = L"c:\\"s + kRussian + L"\\upd";
    const std::wstring temp = L"f:\\"s + kTurkish + L"\\temp";
    const std::wstring desktop = L"f:\\"s + kRussian + L" " + kFullwidth;
};

TEST_F(ProgramInForeignFolders, CopiesEveryFileAndLogsInTheTemporaryFolder) {
    EXPECT_EQ(Run(L"/S /D=e:\\apps\\sys"), 0u);

    for (size_t step = 0; step < 8; ++step) {
        const std::wstring name = platform::FromSystemCodePage(kUpdateFiles[step]);
        const std::wstring target = step == 4   ? L"c:\\mark.ico"
                                    : step == 7 ? desktop + L"\\" + name
                                                : L"e:\\apps\\sys\\" + name;
        EXPECT_EQ(ReadFile(target), "update's "s + kUpdateFiles[step]) << Utf8(target);
    }
    const std::string log = ReadFile(temp + L"\\update.log").value_or("");
    EXPECT_NE(log.find("program folder \""), std::string::npos) << log;
    EXPECT_NE(log.find(Utf8(updateFolder) + (IsUtf8CodePage() ? "\"" : ")")), std::string::npos)
        << "the program folder's long path:\n"
        << log;
    EXPECT_NE(log.find(Utf8(desktop)), std::string::npos) << log;
    EXPECT_EQ(log.find('?'), std::string::npos) << log;
}

}  // namespace

/*
 * Starts a separate holder program that keeps a file open, and steers it through two named events.
 * The constructor passes both names on the command line and waits for the first; LetGo signals the
 * second and waits for the process to end. The destructor calls LetGo before it closes the events.
 */
#include "tests/ui/support/HeldFile.h"

#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"

namespace {

// The process id and a running count keep names apart: in process 1234 the first two calls give
// file_holder.1234.1.held and file_holder.1234.2.release.
std::wstring EventName(const char* what) {
    static int count = 0;
    return L"file_holder." + std::to_wstring(GetCurrentProcessId()) + L"." +
           std::to_wstring(++count) + L"." + std::wstring(what, what + strlen(what));
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

HeldFile::HeldFile(const std::string& path) {
    const std::wstring heldName = EventName("held"), releaseName = EventName("release");
    heldEvent_ = CreateEventW(nullptr, TRUE, FALSE, heldName.c_str());
    releaseEvent_ = CreateEventW(nullptr, TRUE, FALSE, releaseName.c_str());
    const std::wstring holder = Wide(testfiles::BuildFile(FILE_HOLDER));
    std::wstring commandLine =
        L"\"" + holder + L"\" \"" + Wide(path) + L"\" " + heldName + L" " + releaseName;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    if (!CreateProcessW(holder.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &holder_)) {
        ADD_FAILURE() << "cannot start the holder: error " << GetLastError();
        holder_ = {};
        return;
    }
    const HANDLE either[] = {heldEvent_, holder_.hProcess};
    // Waiting on the process too means a holder that ends early fails here at once, not after 15
    // seconds.
    held_ = WaitForMultipleObjects(2, either, FALSE, 15000) == WAIT_OBJECT_0;
    EXPECT_TRUE(held_) << "the holder could not open " << path;
}

HeldFile::~HeldFile() {
    LetGo();
    CloseHandle(heldEvent_);
    CloseHandle(releaseEvent_);
}

void HeldFile::LetGo() {
    // Empty after a failed start or an earlier call, so calling again is harmless.
    if (!holder_.hProcess) return;
    SetEvent(releaseEvent_);
    EXPECT_EQ(WaitForSingleObject(holder_.hProcess, 10000), WAIT_OBJECT_0) << "holder still runs";
    CloseHandle(holder_.hThread);
    CloseHandle(holder_.hProcess);
    holder_ = {};
    held_ = false;
}

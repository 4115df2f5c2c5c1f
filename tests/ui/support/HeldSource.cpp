#include "tests/ui/support/HeldSource.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "tests/support/TestFiles.h"
#include "tests/support/UnixCommand.h"

namespace {

using unixcommand::Quoted;
using unixcommand::UnixPathOf;

std::string ScratchFile(const char* ending) {
    static int count = 0;
    return "c:\\windows\\temp\\held-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(++count) + ending;
}

size_t SizeOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return data.nFileSizeLow;
}

}  // namespace

bool FileIsThere(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The writer opens the FIFO for reading and writing, which Linux does without waiting for a
// reader: from then on a reader waits for bytes rather than finding the end at once. The
// script ends only once that open is made, so the copy can never meet a FIFO with no writer.
HeldSource::HeldSource(const std::string& source, const std::string& target, size_t size)
    : target_(target), releaseMark_(ScratchFile(".release")), writerId_(ScratchFile(".pid")) {
    const std::string ready = ScratchFile(".ready");
    const std::string fifo = Quoted(UnixPathOf(source));
    const std::string release = Quoted(UnixPathOf(releaseMark_));
    const std::string readyMark = Quoted(UnixPathOf(ready));
    unixcommand::Run(
        "rm -f " + fifo + " && mkfifo " + fifo + " && (exec 3<>" + fifo + "; : > " + readyMark +
        "; while [ ! -e " + release + " ]; do sleep 0.02; done; head -c " + std::to_string(size) +
        " /dev/zero >&3; exec 3>&-) > /dev/null 2>&1 & echo $! > " + Quoted(UnixPathOf(writerId_)) +
        "; while [ ! -e " + readyMark + " ]; do sleep 0.02; done");
    EXPECT_TRUE(FileIsThere(ready)) << "no writer for " << source;
    DeleteFileA(ready.c_str());
}

HeldSource::~HeldSource() {
    Release();
    // A writer whose bytes no copy read is still waiting to write them: it goes with the test.
    const std::optional<std::string> id = testfiles::ReadFile(writerId_);
    if (id)
        unixcommand::Run("kill " + id->substr(0, id->find_first_of("\r\n")) +
                         " 2>/dev/null || true");
    DeleteFileA(writerId_.c_str());
    DeleteFileA(releaseMark_.c_str());
}

bool HeldSource::CopyBegan() const {
    return testfiles::FileBeside(target_) || FileIsThere(target_);
}

void HeldSource::Release() {
    if (released_) return;
    released_ = true;
    testfiles::WriteFile(releaseMark_, "");
}

size_t HeldSource::BytesIn() const {
    if (FileIsThere(target_)) return SizeOf(target_);
    const std::optional<std::string> beside = testfiles::FileBeside(target_);
    return beside ? SizeOf(*beside) : 0;
}

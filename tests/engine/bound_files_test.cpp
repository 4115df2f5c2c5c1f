// The update's files bound into a program: the system's SHA-256 as the program takes it, the
// table it reads from its resource, and the check of real files held open the way a run holds
// them.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "engine/BoundFiles.h"
#include "engine/CopyPlan.h"
#include "engine/HeldSources.h"
#include "platform/OpenFile.h"
#include "platform/Sha256.h"
#include "tests/support/HeldOpen.h"
#include "tests/support/Sha256Hex.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UpdateFiles.h"

namespace {

using namespace std::string_literals;
using testfiles::kUpdateFiles;

// A failed digest becomes a text that can equal no expected value, since those are 64 hexadecimal
// digits; the comparison then fails and shows the reason.
std::string Hex(std::string_view bytes) {
    platform::Sha256Digest digest;
    if (platform::DigestOf(bytes, digest)) return "(no digest)";
    return platform::HexOf(digest);
}

// The standard's own examples (FIPS 180-2), and one that spans many of the pieces it is hashed
// in.
TEST(Sha256, GivesTheStandardsDigests) {
    EXPECT_EQ(Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // These 56 bytes do not fit one 64-byte block with their padding: 56 + 1 marker byte + 8
    // length bytes = 65, so the padding runs into a second block.
    EXPECT_EQ(Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // A million bytes fill exactly 15625 blocks of 64, so here the padding needs a block to
    // itself.
    EXPECT_EQ(Hex(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Sha256, DigestOfAFileIsThatOfItsBytesFromItsStart) {
    std::string bytes;
    // The pattern repeats every 251 bytes, a prime, so it does not line up with pieces whose size
    // is a power of two; a piece skipped, repeated or read out of order would change the digest.
    for (int at = 0; at < 700000; ++at) bytes += static_cast<char>(at * 7 % 251);
    testfiles::PlaceFile("d:\\big", bytes);
    const platform::OpenFile file(
        CreateFileA("d:\\big", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file.IsOpen());
    // The handle is left in the middle on purpose: the digest must cover the file from byte 0,
    // wherever an earlier reader stopped.
    SetFilePointer(file.Handle(), 1234, nullptr, FILE_BEGIN);
    platform::Sha256Digest digest;
    ULONGLONG size = 0;
    const std::atomic<bool> stop{false};
    EXPECT_EQ(platform::DigestOfFile(file.Handle(), digest, size, stop), 0u);
    EXPECT_EQ(size, bytes.size());
    EXPECT_EQ(platform::HexOf(digest), Sha256Hex(bytes));
    // A flag that is already set before the call must end it with ERROR_CANCELLED, which callers
    // can tell from a read error. The digest and size are not looked at after that.
    const std::atomic<bool> stopped{true};
    EXPECT_EQ(platform::DigestOfFile(file.Handle(), digest, size, stopped), DWORD(ERROR_CANCELLED));
}

TEST(Sha256, HexadecimalTextReadsBackAndNothingElseDoes) {
    const std::string hex = Hex("abc");
    platform::Sha256Digest digest;
    ASSERT_TRUE(platform::DigestFromHex(hex, digest));
    EXPECT_EQ(platform::HexOf(digest), hex);
    // Lengths of 63, 65 and 0, then a wrong character at the start and at the end of 64. The empty
    // one is written ""s because all entries of the list must be std::string for its type to be
    // deduced.
    for (const std::string& wrong :
         {hex.substr(1), hex + "0", "g" + hex.substr(1), ""s, hex.substr(0, 63) + " "}) {
        SCOPED_TRACE(wrong);
        EXPECT_FALSE(platform::DigestFromHex(wrong, digest));
    }
}

// Each of the eight with its content; the table as the build writes it.
struct Files {
    // Indexed by step, in the order of kUpdateFiles; Table pairs the two by that index.
    std::vector<std::string> contents;
    // Works from the contents in memory, not from the disk, so a test can change a file afterwards
    // and still hold the table of what was bound.
    std::string Table() const {
        std::string table = kBoundFilesHeader;
        for (size_t step = 0; step < contents.size(); ++step)
            table += std::string(kUpdateFiles[step]) + " " + std::to_string(contents[step].size()) +
                     " " + Sha256Hex(contents[step]) + "\n";
        return table;
    }
};

// Naming each file in its own content makes most of them differ, so a mix-up of steps shows. Step
// 2 is large, for a change deep inside and for the read limit; step 5 is empty, the smallest size
// a table can bind.
Files UpdatesFiles() {
    Files files;
    for (const char* name : kUpdateFiles) files.contents.push_back("the update's "s + name);
    files.contents[2] = std::string(300000, 'q');
    files.contents[5] = "";
    return files;
}

TEST(BoundFilesTable, ReadsEachFilesSizeAndDigestInThePlansOrder) {
    const Files files = UpdatesFiles();
    const BoundFiles bound = ParseBoundFiles(files.Table());
    ASSERT_EQ(bound.kind, BoundFiles::Bound);
    for (size_t step = 0; step < files.contents.size(); ++step) {
        EXPECT_EQ(bound.files[step].size, files.contents[step].size()) << kUpdateFiles[step];
        EXPECT_EQ(platform::HexOf(bound.files[step].digest), Sha256Hex(files.contents[step]));
    }
    // The s suffix keeps the three zero bytes; as a plain literal the text would end at the first
    // and nothing would be added.
    EXPECT_EQ(ParseBoundFiles(files.Table() + "\0\0\0"s).kind, BoundFiles::Bound)
        << "the resource compiler's padding";
}

TEST(BoundFilesTable, AnythingElseIsUnreadable) {
    const std::string table = UpdatesFiles().Table();
    // The newline and the blank keep the search from stopping at a longer name that ends or begins
    // with h. From here, +1 is the blank and +2 the first digit of the size, which the cases below
    // rely on.
    const size_t second = table.find("\nh ") + 1;
    std::string swapped = table;
    swapped.replace(second, 1, "q");
    struct Case {
        const char* name;
        std::string text;
    };
    // Each case spoils one thing and leaves the rest as it was. With a line "h 14 ...", the edits
    // at second give "h 014", "h +14" and "h  14"; the short digest loses one digit and gets its
    // newline back, leaving 63.
    const Case kCases[] = {
        {"empty", ""},
        {"another header", "skorel-update-files 2\n" + table.substr(sizeof kBoundFilesHeader - 1)},
        {"a file of another name", swapped},
        {"the last line cut short", table.substr(0, table.size() - 1)},
        {"a file left out", table.substr(0, table.rfind("skorel.exe"))},
        {"a line more", table + "extra 1 " + std::string(64, '0') + "\n"},
        {"a size with a leading zero",
         table.substr(0, second + 2) + "0" + table.substr(second + 2)},
        {"a size with a sign", table.substr(0, second + 2) + "+" + table.substr(second + 2)},
        {"two blanks", table.substr(0, second + 1) + " " + table.substr(second + 1)},
        {"a short digest", table.substr(0, table.size() - 2) + "\n"},
        {"a line ending in CR LF", table.substr(0, table.size() - 1) + "\r\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseBoundFiles(c.text).kind, BoundFiles::Unreadable);
    }
}

TEST(BoundFilesTable, TakesOnlyTheBoundBytesOfAStep) {
    const Files files = UpdatesFiles();
    const BoundFiles bound = ParseBoundFiles(files.Table());
    const std::string hh = files.contents[0];
    std::string changed = hh;
    // One flipped bit leaves the size as it was, so the digest alone can tell the two apart.
    changed[3] ^= 1;
    EXPECT_TRUE(BindingTakes(bound, 0, hh));
    EXPECT_FALSE(BindingTakes(bound, 0, changed)) << "a byte changed";
    EXPECT_FALSE(BindingTakes(bound, 0, hh.substr(1))) << "cut short";
    EXPECT_FALSE(BindingTakes(bound, 1, hh)) << "another step's file";
    EXPECT_TRUE(BindingTakes(bound, 5, "")) << "an empty file bound empty";
    // Steps run from 0 to 7, so 8 is the first past the end and must be refused, not looked up.
    EXPECT_FALSE(BindingTakes(bound, 8, hh)) << "no such step";
    // The two states without usable entries answer in opposite ways: an unreadable table refuses
    // every file, while a program with nothing bound, the default BoundFiles, accepts even changed
    // bytes.
    EXPECT_FALSE(BindingTakes(ParseBoundFiles("x"), 0, hh)) << "a table that cannot be read";
    EXPECT_TRUE(BindingTakes(BoundFiles(), 0, changed)) << "nothing bound";
}

TEST(BoundFilesTable, TheTestProgramIsUnbound) {
    EXPECT_EQ(BoundFilesOfThisProgram().kind, BoundFiles::Unbound);
}

// The update's folder with the files; the table bound for them as they are now.
class HeldSourcesTest : public testing::Test {
protected:
    // The files and the table come from the same contents, so each test starts with a folder that
    // passes and spoils it before calling Start. A failed assertion here keeps the test's body
    // from running.
    void SetUp() override {
        for (size_t step = 0; step < files_.contents.size(); ++step)
            testfiles::PlaceFile(PathOf(step), files_.contents[step]);
        bound_ = ParseBoundFiles(files_.Table());
        ASSERT_EQ(bound_.kind, BoundFiles::Bound);
        for (int step = 0; step < HeldSources::kFiles; ++step) paths_[step] = PathOf(step);
    }
    static std::string PathOf(size_t step) { return "d:\\update\\"s + kUpdateFiles[step]; }

    Files files_ = UpdatesFiles();
    BoundFiles bound_;
    std::string paths_[HeldSources::kFiles];
    HeldSources sources_;
};

TEST_F(HeldSourcesTest, FilesAsBoundPassAndAreHeldUntilReleased) {
    ASSERT_TRUE(sources_.Start(bound_, paths_));
    int looks = 0;
    // Start opens the files and Wait gives the verdict on their digests. The callback must run at
    // least once, even if the check is quick, as a window relies on it to stay responsive.
    EXPECT_TRUE(sources_.Wait([&] { ++looks; }));
    EXPECT_GE(looks, 1);
    EXPECT_FALSE(sources_.Failed());
    for (int step = 0; step < HeldSources::kFiles; ++step) {
        SCOPED_TRACE(kUpdateFiles[step]);
        EXPECT_TRUE(sources_.AsBound(step));
        EXPECT_NE(sources_.HeldSource(step), INVALID_HANDLE_VALUE);
    }
    // Held, sharing reading only: it may be read, never written, renamed, replaced or removed.
    const std::string hh = PathOf(0);
    EXPECT_EQ(testfiles::ReadFile(hh), files_.contents[0]);
    EXPECT_FALSE(MoveFileExA(hh.c_str(), "d:\\update\\hh.old", 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(CopyFileA(PathOf(1).c_str(), hh.c_str(), FALSE));
    EXPECT_FALSE(DeleteFileA(hh.c_str()));
    // This handle shares both reading and writing, so its refusal comes from the held handle's
    // sharing and not from its own.
    const HANDLE writer = CreateFileA(hh.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    EXPECT_EQ(testfiles::ReadFile(hh), files_.contents[0]);

    sources_.Release();
    EXPECT_EQ(sources_.HeldSource(0), INVALID_HANDLE_VALUE);
    EXPECT_TRUE(MoveFileExA(hh.c_str(), "d:\\update\\hh.old", 0)) << GetLastError();
}

// A copy reads the held file through a handle of its own, from the start, whatever the check
// left; unheld, it opens the file by name.
TEST_F(HeldSourcesTest, CopiesReadTheHeldFileFromItsStart) {
    ASSERT_TRUE(sources_.Start(bound_, paths_));
    ASSERT_TRUE(sources_.Wait([] {}));
    const HeldSources* const kWays[] = {&sources_, nullptr};
    for (const HeldSources* held : kWays) {
        SCOPED_TRACE(held ? "held" : "by name");
        const platform::OpenFile file(OpenedSource(held, 2, PathOf(2)));
        ASSERT_TRUE(file.IsOpen());
        if (held) {
            // The copy's handle is closed at the end of each pass; were it the held one, the file
            // would lose its protection there, which the last check of this test would show.
            EXPECT_NE(file.Handle(), sources_.HeldSource(2));
        }
        std::string content;
        // The limit of 1 << 20 (1048576) leaves room for the 300000 bytes; the limit of 1000 below
        // must give an error and not a shortened content.
        EXPECT_EQ(ReadHeldSource(file.Handle(), content, 1 << 20, nullptr), 0u);
        EXPECT_EQ(content, files_.contents[2]);
        EXPECT_EQ(ReadHeldSource(file.Handle(), content, 1000, nullptr),
                  DWORD(ERROR_FILE_TOO_LARGE));
    }
    EXPECT_NE(sources_.HeldSource(2), INVALID_HANDLE_VALUE) << "still held";
}

TEST_F(HeldSourcesTest, FileWithAnotherDigestFails) {
    std::string changed = files_.contents[2];
    // The size stays at 300000, so Start finds nothing wrong and the failure appears only after
    // Wait. Step 1 keeps its own good verdict.
    changed[150000] = 'x';
    testfiles::WriteFile(PathOf(2), changed);
    ASSERT_TRUE(sources_.Start(bound_, paths_));
    EXPECT_FALSE(sources_.Wait([] {}));
    EXPECT_TRUE(sources_.Failed());
    EXPECT_FALSE(sources_.AsBound(2));
    EXPECT_TRUE(sources_.AsBound(1));
    const SourceFound& found = sources_.Found(2);
    EXPECT_TRUE(found.digestTaken);
    EXPECT_EQ(found.size, changed.size());
    EXPECT_EQ(platform::HexOf(found.digest), Sha256Hex(changed));
}

// Of another size it is known at once, before any digest: the run need not go on.
TEST_F(HeldSourcesTest, FileOfAnotherSizeFailsAtOnce) {
    testfiles::WriteFile(PathOf(6), files_.contents[6].substr(1));
    // Start still returns true, as every file could be opened; the wrong size shows in Failed
    // before Wait is called. The digest is taken all the same and can be read after Wait.
    ASSERT_TRUE(sources_.Start(bound_, paths_));
    EXPECT_TRUE(sources_.Failed());
    EXPECT_FALSE(sources_.Wait([] {}));
    EXPECT_FALSE(sources_.AsBound(6));
    EXPECT_EQ(platform::HexOf(sources_.Found(6).digest), Sha256Hex(files_.contents[6].substr(1)));
}

TEST_F(HeldSourcesTest, FileMissingOrNotToBeOpenedFailsAndNothingIsHeld) {
    ASSERT_TRUE(DeleteFileA(PathOf(4).c_str()));
    // The folder is made under another name and moved into place once the file is gone, as both
    // cannot have the name at once.
    testfiles::MakeFolders(PathOf(3) + ".folder");
    ASSERT_TRUE(DeleteFileA(PathOf(3).c_str()));
    ASSERT_TRUE(MoveFileA((PathOf(3) + ".folder").c_str(), PathOf(3).c_str()));
    HeldOpen held(PathOf(7));
    EXPECT_FALSE(sources_.Start(bound_, paths_));
    EXPECT_TRUE(sources_.Failed());
    EXPECT_FALSE(sources_.Wait([] {}));
    EXPECT_EQ(sources_.Found(4).openError, DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_NE(sources_.Found(3).openError, 0u) << "a folder by the file's name";
    EXPECT_EQ(sources_.Found(7).openError, DWORD(ERROR_SHARING_VIOLATION));
    // Step 0 opened without error, yet its handle is gone below: one file that cannot be opened
    // makes Start let go of all. The rename at the end proves the handle was really closed.
    EXPECT_EQ(sources_.Found(0).openError, 0u);
    for (int step = 0; step < HeldSources::kFiles; ++step)
        EXPECT_EQ(sources_.HeldSource(step), INVALID_HANDLE_VALUE) << kUpdateFiles[step];
    EXPECT_TRUE(MoveFileExA(PathOf(0).c_str(), "d:\\update\\hh.old", 0)) << "not held";
}

}  // namespace

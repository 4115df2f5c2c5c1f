// A listing that the system fails part way: the rest of it is passed over, and the folder's own
// file test still stands on its own. The system cannot be made to fail a listing on demand, so
// the call that gives the next entry is replaced for these tests.
#include <gtest/gtest.h>

#include <string>

#include "engine/InstallSearch.h"
#include "platform/FileSearch.h"
#include "tests/support/TestFiles.h"

using testfiles::MakeFolders;
using testfiles::PlaceFile;

namespace {

// Calls to let through before one fails; below zero, none fails.
int callsBeforeFailure = -1;

BOOL WINAPI FindNextFileFailingOnce(HANDLE handle, WIN32_FIND_DATAW* entry) {
    if (callsBeforeFailure == 0) {
        callsBeforeFailure = -1;
        SetLastError(ERROR_NETNAME_DELETED);
        return FALSE;
    }
    if (callsBeforeFailure > 0) --callsBeforeFailure;
    return FindNextFileW(handle, entry);
}

std::string FirstListed(const std::string& folder) {
    WIN32_FIND_DATAA entry;
    HANDLE listing = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE) return "";
    FindClose(listing);
    return entry.cFileName;
}

struct CutCase {
    const char* name;
    void (*build)(const std::string& base);
    const char* expected;  // relative to the case's folder; nullptr for no result
};

// The folder's listing is cut right after its first entry, ".".
const CutCase kCutCases[] = {
    {"ProductInTheFolderIsStillFound",
     [](const std::string& base) {
         MakeFolders(base + "\\sub");
         PlaceFile(base + "\\qmx.exe");
     },
     ""},
    {"ProductByAnotherCaseIsStillFound",
     [](const std::string& base) { PlaceFile(base + "\\QMX.exe"); }, ""},
    {"WhatTheListingDidNotGiveIsNotSearched",
     [](const std::string& base) { PlaceFile(base + "\\sub\\qmx.exe"); }, nullptr},
};

void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

class ListingCutPartWay : public testing::TestWithParam<CutCase> {
protected:
    void TearDown() override {
        platform::SetFindNextFileForTests(nullptr);
        callsBeforeFailure = -1;
    }
};

TEST_P(ListingCutPartWay, FileTestStandsOnItsOwn) {
    const CutCase& c = GetParam();
    const std::string base = std::string("d:\\") + c.name;
    MakeFolders(base);
    ASSERT_NO_FATAL_FAILURE(c.build(base));
    ASSERT_EQ(FirstListed(base), ".");

    platform::SetFindNextFileForTests(FindNextFileFailingOnce);
    callsBeforeFailure = 0;
    SearchResult result = std::string("stale");
    unsigned walked = 0;
    SearchFolder(base, result, walked);

    EXPECT_EQ(callsBeforeFailure, -1) << "the listing was not cut";
    if (c.expected)
        EXPECT_EQ(result, base + c.expected);
    else
        EXPECT_EQ(result, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Trees, ListingCutPartWay, testing::ValuesIn(kCutCases),
                         [](const testing::TestParamInfo<CutCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

/*
 * Builds folder trees on the test drives, runs the install search over them and checks which
 * folder it gives. A table of small trees feeds one parameterized test of SearchFolder; separate
 * tests cover the path limit and the listing order, where the expected folder is read from the
 * file system at run time. The last group runs LocateInstallation, which takes the drives in
 * letter order, reports each one to a callback, can be cancelled and leaves its answer in the
 * global InstallPath. Because that global outlives a test, its fixture empties it before each one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/InstallPath.h"
#include "engine/InstallSearch.h"
#include "platform/FileSearch.h"
#include "platform/SystemText.h"
#include "tests/support/TestFiles.h"

using testfiles::MakeFolderLink;
using testfiles::MakeFolders;
using testfiles::PlaceFile;
using testfiles::SetMarks;
using testfiles::SetWriteYear;

namespace {

// Each case builds a tree in a folder of its own and searches that folder. expected is the
// folder the search must give, relative to the case's folder ("" for the folder itself), or
// nullptr for no result.
struct SearchCase {
    const char* name;
    // Gets the case's folder without a trailing backslash, so each path is added with its own
    // leading one.
    void (*build)(const std::string& base);
    const char* expected;
};

const SearchCase kSearchCases[] = {
    {"ProductInTheFolderItselfComesFirst",
     [](const std::string& base) {
         // Both places hold the product, so the empty expected value shows that a folder's own
         // file is preferred to one in a subfolder.
         PlaceFile(base + "\\sub\\qmx.exe");
         PlaceFile(base + "\\qmx.exe");
     },
     ""},
    {"ProductDeepBelow", [](const std::string& base) { PlaceFile(base + "\\a\\b\\c\\qmx.exe"); },
     "\\a\\b\\c"},
    {"NoProductAnywhere",
     [](const std::string& base) {
         // Two near misses: another name altogether, and the right stem with another extension.
         PlaceFile(base + "\\a\\b\\readme.txt");
         PlaceFile(base + "\\c\\qmx.pif");
     },
     nullptr},
    {"NamesMatchWithoutRegardToCaseAndKeepTheirCase",
     [](const std::string& base) { PlaceFile(base + "\\Apps\\Sys\\QMX.EXE"); }, "\\Apps\\Sys"},
    {"FolderNamedLikeTheProductIsNoMatch",
     [](const std::string& base) { MakeFolders(base + "\\qmx.exe\\inner"); }, nullptr},
    {"FolderNamedLikeTheProductIsStillSearched",
     [](const std::string& base) { PlaceFile(base + "\\qmx.exe\\qmx.exe"); }, "\\qmx.exe"},
    {"ProductFrom1975IsNoMatch",
     [](const std::string& base) {
         PlaceFile(base + "\\qmx.exe");
         // A write time needs an existing file, so the year is set after placing it. Of the years
         // tried in this table 1975 and 2108 are refused and 1980 is accepted, which shows that a
         // matching name alone is not enough.
         SetWriteYear(base + "\\qmx.exe", 1975);
     },
     nullptr},
    {"WalkGoesOnPastAProductFrom1975",
     [](const std::string& base) {
         PlaceFile(base + "\\qmx.exe");
         SetWriteYear(base + "\\qmx.exe", 1975);
         // A refused file must count as no file at all: the folders below it are still walked.
         PlaceFile(base + "\\next\\qmx.exe");
     },
     "\\next"},
    {"ProductFrom2108IsNoMatch",
     [](const std::string& base) {
         PlaceFile(base + "\\qmx.exe");
         SetWriteYear(base + "\\qmx.exe", 2108);
     },
     nullptr},
    {"ProductFrom1980IsFound",
     [](const std::string& base) {
         PlaceFile(base + "\\qmx.exe");
         SetWriteYear(base + "\\qmx.exe", 1980);
     },
     ""},
    {"HiddenProductIsFound",
     [](const std::string& base) {
         PlaceFile(base + "\\qmx.exe");
         // Marks on the file itself do not matter; the same marks on a folder, further down, close
         // that folder to the search.
         SetMarks(base + "\\qmx.exe", FILE_ATTRIBUTE_HIDDEN);
     },
     ""},
    {"SystemProductIsFound",
     [](const std::string& base) {
         PlaceFile(base + "\\qmx.exe");
         SetMarks(base + "\\qmx.exe", FILE_ATTRIBUTE_SYSTEM);
     },
     ""},
    {"ReadOnlyProductIsFound",
     [](const std::string& base) {
         PlaceFile(base + "\\qmx.exe");
         SetMarks(base + "\\qmx.exe", FILE_ATTRIBUTE_READONLY);
     },
     ""},
    {"ProductInHiddenFolderIsNotFound",
     [](const std::string& base) {
         PlaceFile(base + "\\h\\qmx.exe");
         SetMarks(base + "\\h", FILE_ATTRIBUTE_HIDDEN);
     },
     nullptr},
    {"ProductInSystemFolderIsNotFound",
     [](const std::string& base) {
         PlaceFile(base + "\\s\\qmx.exe");
         SetMarks(base + "\\s", FILE_ATTRIBUTE_SYSTEM);
     },
     nullptr},
    {"ProductBelowHiddenFolderIsNotFound",
     [](const std::string& base) {
         PlaceFile(base + "\\h\\deeper\\qmx.exe");
         // Only the top folder is marked. The unmarked one below it must stay out of reach too,
         // because the walk never enters h.
         SetMarks(base + "\\h", FILE_ATTRIBUTE_HIDDEN);
     },
     nullptr},
    {"HiddenFolderDoesNotStopTheWalk",
     [](const std::string& base) {
         PlaceFile(base + "\\h\\qmx.exe");
         SetMarks(base + "\\h", FILE_ATTRIBUTE_HIDDEN);
         PlaceFile(base + "\\v\\qmx.exe");
     },
     "\\v"},
    {"DotFolderIsHiddenAndPassedOver",
     [](const std::string& base) { PlaceFile(base + "\\.cache\\qmx.exe"); }, nullptr},
    {"ReadOnlyFolderIsSearched",
     [](const std::string& base) {
         PlaceFile(base + "\\r\\qmx.exe");
         SetMarks(base + "\\r", FILE_ATTRIBUTE_READONLY);
     },
     "\\r"},
    {"HebrewFolderName",
     [](const std::string& base) { PlaceFile(base + "\\\xf1\xf7\xe5\xf8\xec\\qmx.exe"); },
     "\\\xf1\xf7\xe5\xf8\xec"},
    {"FoldersFarBeyondTheLimitEndTheBranch",
     [](const std::string& base) {
         MakeFolders(base);
         std::string tail;
         // Each round adds 31 characters, so twenty of them give 620, far past the 259 the 8-bit
         // functions can take.
         for (int level = 0; level < 20; ++level) tail += std::string(30, 'd') + "/";
         testfiles::PlaceFileBeyondLimit(base, tail + "qmx.exe");
     },
     nullptr},
    {"LinkBackToItsParentEnds",
     [](const std::string& base) {
         MakeFolders(base + "\\a");
         // Followed blindly, this gives a\loop\loop\loop and so on; the case passes only if the
         // walk comes to an end by itself.
         MakeFolderLink(base + "\\a\\loop", base + "\\a");
     },
     nullptr},
    {"LinkBackToTheDriveRootEnds",
     [](const std::string& base) {
         MakeFolders(base + "\\a\\b");
         MakeFolderLink(base + "\\a\\b\\up", base.substr(0, 2) + "\\");
     },
     nullptr},
    {"ManyLinksBackEnd",
     [](const std::string& base) {
         MakeFolders(base + "\\a\\b");
         // Five links at three depths all lead back to the top, where all five can be met again.
         // The possible paths multiply with each round, so this tree is much harder to finish than
         // a single loop.
         for (const char* link : {"\\l1", "\\l2", "\\a\\l3", "\\a\\b\\l4", "\\a\\b\\l5"})
             MakeFolderLink(base + link, base);
     },
     nullptr},
    {"LinksBetweenSiblingsEnd",
     [](const std::string& base) {
         MakeFolders(base + "\\a");
         MakeFolders(base + "\\b");
         // Neither link points to a folder above itself; the circle closes only by going through
         // both.
         MakeFolderLink(base + "\\a\\to-b", base + "\\b");
         MakeFolderLink(base + "\\b\\to-a", base + "\\a");
     },
     nullptr},
    {"ProductFoundBesideALinkBack",
     [](const std::string& base) {
         MakeFolders(base + "\\a");
         // The product can also be reached as a\loop\b. The expected \b demands the path that does
         // not go through the link.
         MakeFolderLink(base + "\\a\\loop", base);
         PlaceFile(base + "\\b\\qmx.exe");
     },
     "\\b"},
    {"LinkOutOfTheTreeIsFollowed",
     [](const std::string& base) {
         // Lies beside the case's folder, not in it, so the link is the only way there. The result
         // names the path through the link, not the link's target.
         const std::string elsewhere = base.substr(0, 2) + "\\elsewhere";
         PlaceFile(elsewhere + "\\qmx.exe");
         MakeFolders(base);
         MakeFolderLink(base + "\\outside", elsewhere);
     },
     "\\outside"},
};

void PrintTo(const SearchCase& c, std::ostream* out) { *out << c.name; }

class SearchFolderTest : public testing::TestWithParam<SearchCase> {};

TEST_P(SearchFolderTest, GivesTheFirstFolderThatHoldsTheProduct) {
    const SearchCase& c = GetParam();
    const std::string base = std::string("d:\\") + c.name;
    MakeFolders(base);
    // A fatal failure inside a helper only leaves that helper; this check ends the test before it
    // searches a half-built tree.
    ASSERT_NO_FATAL_FAILURE(c.build(base));

    // A value no case expects: a search that finds nothing must reset it, and one that leaves it
    // alone fails every case.
    SearchResult result = std::string("stale");
    SearchFolder(base, result);

    // Tests the pointer, not the text: an empty string is a real expectation, the case's folder
    // itself.
    if (c.expected)
        EXPECT_EQ(result, base + c.expected);
    else
        EXPECT_EQ(result, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Trees, SearchFolderTest, testing::ValuesIn(kSearchCases),
                         [](const testing::TestParamInfo<SearchCase>& info) {
                             return std::string(info.param.name);
                         });

// The 8-bit file functions stop at 259 characters: the product at exactly that length is found,
// one character more and it is not, though the folder above it can still be listed.
TEST(SearchFolderPathLimit, ProductAtTheLimitIsFoundOneBeyondIsNot) {
    for (const size_t length : {259u, 260u}) {
        SCOPED_TRACE(length);
        const std::string base = "d:\\limit" + std::to_string(length);
        // The 8 is the length of \qmx.exe and the 1 is the backslash after base. For 259, base has
        // 11 characters, so 239 letters follow: 11 + 1 + 239 + 8 = 259.
        const std::string folder = base + "\\" + std::string(length - 8 - base.size() - 1, 'n');
        const std::string product = folder + "\\qmx.exe";
        ASSERT_EQ(product.size(), length);
        MakeFolders(base);
        testfiles::PlaceFileBeyondLimit(
            base, product.substr(base.size() + 1, length - base.size() - 9) + "/qmx.exe");

        SearchResult result;
        SearchFolder(base, result);

        if (length <= platform::kMaxAnsiPathLength)
            EXPECT_EQ(result, folder);
        else
            EXPECT_EQ(result, std::nullopt);
    }
}

// The names in a folder as the file system lists them, "." and ".." left out.
std::vector<std::string> ListedNames(const std::string& folder) {
    std::vector<std::string> names;
    // Conversion to and from the system code page keeps the names comparable with the 8-bit paths
    // the search returns.
    platform::FolderListing listing(platform::FromSystemCodePage(folder + "\\*"));
    while (listing.Next()) {
        const std::string name = platform::InSystemCodePage(listing.Entry().cFileName);
        if (name != "." && name != "..") names.push_back(name);
    }
    return names;
}

// The expected winner is whatever the file system lists first, read after the tree is built, so
// the test assumes no particular order.
TEST(SearchFolderOrder, FirstInListingOrderWinsAtAnyDepth) {
    const std::string base = "d:\\order";
    const char* const folders[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta"};
    // The deeper the product, the earlier the folder would sort: depth must not matter.
    for (int i = 0; i < 6; ++i) {
        std::string folder = base + "\\" + folders[i];
        // alpha gets six extra levels and zeta one, so a search that went level by level would
        // meet zeta's product first.
        for (int level = 0; level < 6 - i; ++level) folder += "\\level";
        PlaceFile(folder + "\\qmx.exe");
    }
    const std::vector<std::string> listed = ListedNames(base);
    ASSERT_EQ(listed.size(), 6u);

    SearchResult result;
    SearchFolder(base, result);

    ASSERT_TRUE(result);
    // Only the part up to the first folder below base is compared, since the number of levels
    // after it depends on which folder won.
    EXPECT_EQ(result->substr(0, base.size() + 1 + listed[0].size()), base + "\\" + listed[0]);
}

TEST(SearchFolderOrder, ListingOrderIsTakenAsReportedNotSorted) {
    // With enough names the file system's order differs from the alphabet; the search must follow
    // the file system.
    const std::string base = "d:\\unsorted";
    // The names run from f100 to f139, all of one length, so their alphabetical and numerical
    // orders agree.
    for (int i = 0; i < 40; ++i) PlaceFile(base + "\\f" + std::to_string(100 + i) + "\\qmx.exe");
    const std::vector<std::string> listed = ListedNames(base);
    // Guards listed[0] below, which would be out of bounds for an empty listing.
    ASSERT_FALSE(listed.empty());

    SearchResult result;
    SearchFolder(base, result);

    EXPECT_EQ(result, base + "\\" + listed[0]);
}

class LocateInstallationTest : public testing::Test {
protected:
    // LocateInstallation leaves InstallPath as it was when it finds nothing, so a value from an
    // earlier test would otherwise show through in the cancel tests.
    void SetUp() override { InstallPath.clear(); }
};

TEST_F(LocateInstallationTest, ProductInTheRootOfDGivesLetterAndColon) {
    PlaceFile("d:\\qmx.exe");
    LocateInstallation();
    EXPECT_EQ(InstallPath, "d:");
}

TEST_F(LocateInstallationTest, ProductInTheRootOfCGivesLetterAndColon) {
    PlaceFile("c:\\qmx.exe");
    PlaceFile("d:\\qmx.exe");
    LocateInstallation();
    EXPECT_EQ(InstallPath, "c:");
}

TEST_F(LocateInstallationTest, EarlierDriveWinsOverAnyDepthOnALaterOne) {
    // Placed from the last drive to the first, with the winner deepest, so neither creation order
    // nor depth can explain the result.
    PlaceFile("h:\\qmx.exe");
    PlaceFile("e:\\qmx.exe");
    PlaceFile("d:\\apps\\deep\\sys\\qmx.exe");
    LocateInstallation();
    EXPECT_EQ(InstallPath, "d:\\apps\\deep\\sys");
}

TEST_F(LocateInstallationTest, DriveLetterIsLowerCaseFolderNamesKeepTheirCase) {
    // Placed with a capital E: the lower-case letter in the result comes from the search, while
    // the folder names come from the disk.
    PlaceFile("E:\\Apps\\SYS\\qmx.exe");
    LocateInstallation();
    EXPECT_EQ(InstallPath, "e:\\Apps\\SYS");
}

TEST_F(LocateInstallationTest, RootMarkedHiddenAndSystemIsStillSearched) {
    PlaceFile("f:\\sub\\qmx.exe");
    // The marks that close an ordinary folder to the walk must not close a drive's root.
    SetMarks("f:\\", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    LocateInstallation();
    EXPECT_EQ(InstallPath, "f:\\sub");
}

TEST_F(LocateInstallationTest, NoProductOnAnyDriveLeavesInstallPathUnchanged) {
    // Drives c: to h: hold trees without the product; i: to y: have nothing behind them.
    PlaceFile("c:\\apps\\readme.txt");
    PlaceFile("g:\\qmx.exe\\notes.txt");
    // Some text rather than an empty string, so that clearing the path would be noticed as well as
    // setting it.
    InstallPath = "as it was";
    LocateInstallation();
    EXPECT_EQ(InstallPath, "as it was");
}

// Each drive is told as the search leaves it: its time, the folders whose listing it read, and
// what it found.
TEST_F(LocateInstallationTest, TellsEachDriveItSearched) {
    PlaceFile("c:\\apps\\readme.txt");
    // Three folders are listed on d:, the root, one and two; sys is recognised by its file before
    // it would be listed. No drive after d: is reported, as the search ends there.
    PlaceFile("d:\\one\\two\\sys\\qmx.exe");
    std::vector<std::string> told;
    LocateInstallation([&](const DriveSearched& drive) {
        told.push_back(drive.drive + " " + std::to_string(drive.foldersWalked) + " " +
                       (drive.result ? *drive.result : "-"));
    });
    // c:\\windows is hidden; the found folder is tested, not listed.
    EXPECT_EQ(told, (std::vector<std::string>{"c: 2 -", "d: 3 d:\\one\\two\\sys"}));
}

// Asked within the walk, not only between drives: a drive's walk stops where it is, its
// product is not found and no drive is told.
TEST_F(LocateInstallationTest, CancelStopsTheWalkWhereItIs) {
    PlaceFile("c:\\apps\\sys\\qmx.exe");
    // Would be found at once if the cancel ended only the walk of c: and let the search go on to
    // the next drive.
    PlaceFile("d:\\qmx.exe");
    std::vector<std::string> told;
    LocateInstallation([&](const DriveSearched& drive) { told.push_back(drive.drive); },
                       [] { return true; });
    EXPECT_EQ(InstallPath, "");
    EXPECT_EQ(told, std::vector<std::string>());
}

// The walk that has no end in practice ends at once when it is cancelled part way.
TEST_F(LocateInstallationTest, CancelEndsAWalkWithoutEnd) {
    testfiles::MakeEndlessWalk("c:\\walk");
    PlaceFile("d:\\qmx.exe");
    int asked = 0;
    // Says yes from the 1001st question on. The bound of 1100 leaves room for a few more questions
    // while the walk unwinds, but not for one that carries on.
    LocateInstallation({}, [&] { return ++asked > 1000; });
    EXPECT_EQ(InstallPath, "");
    EXPECT_LT(asked, 1100) << "asked on after the cancel";
}

TEST_F(LocateInstallationTest, TurnsTheSystemsNoDiskBoxesOffForTheProcess) {
    // The error mode belongs to the whole process and an earlier search may have set the flag
    // already; clearing it first makes the later check depend on this call alone.
    SetErrorMode(0);
    ASSERT_FALSE(GetErrorMode() & SEM_FAILCRITICALERRORS);
    LocateInstallation();
    EXPECT_TRUE(GetErrorMode() & SEM_FAILCRITICALERRORS);
}

}  // namespace

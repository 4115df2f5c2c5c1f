// Whether a path lies on a share, as the offer of a restart asks it: of what is there of the
// path, however little, and of a file another program holds.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/LongPath.h"
#include "tests/support/HeldOpen.h"
#include "tests/support/TestFiles.h"

namespace {

TEST(NetworkPath, ALocalDriveIsNoShareHoweverMuchOfThePathIsThere) {
    testfiles::PlaceFile("d:\\apps\\sys\\q", "held");
    testfiles::PlaceFile("d:\\apps\\sys\\free", "free");
    const HeldOpen held("d:\\apps\\sys\\q");
    struct Case {
        const char* path;
        bool onNetwork;
    };
    const Case kCases[] = {
        {"d:\\apps\\sys\\free", false},
        {"d:\\apps\\sys\\q", false},
        {"d:\\apps\\sys\\new", false},
        {"d:\\apps\\gone\\deeper\\new", false},
        {"d:\\apps\\sys\\", false},
        {"d:\\", false},
        {"d:", false},
        {"q:\\no\\drive", false},
        {"\\\\server\\share\\apps\\q", true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(platform::IsOnNetwork(platform::LongPathOf(c.path)), c.onNetwork);
    }
}

}  // namespace

// The test programs' entry: every test starts on empty drives. CTest runs each test in a process
// of its own, with drives of its own; run by hand, a program's tests would otherwise meet each
// other's files.
#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"
#include "tests/support/TestsThread.h"

namespace {

class FreshDrives : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { testfiles::ClearDrives(); }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshDrives);
    return RunTestsOnTheirOwnThread();
}

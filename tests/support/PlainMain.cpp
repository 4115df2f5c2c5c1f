// The entry of test programs whose tests need nothing set up between them.
#include <gtest/gtest.h>

#include "tests/support/TestsThread.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RunTestsOnTheirOwnThread();
}

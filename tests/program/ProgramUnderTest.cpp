/*
 * Chooses the file to check; a variable set but empty counts as unset.
 */
#include "tests/program/ProgramUnderTest.h"

#include <cstdlib>

#include "tests/program/BuiltFile.h"

std::string ProgramFileUnderTest() {
    const char* other = std::getenv("UPDATE_PROGRAM_FILE");
    return BuiltFile(other && *other ? other : SHIPPED_PROGRAM);
}

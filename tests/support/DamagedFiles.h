#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/support/TestFiles.h"

// The ways a file of an update's folder may not be the one a release was made with, each for one
// of the update's files (by its step in the copy plan).
enum class Damage { ChangedByAByte, CutShort, Missing, HeldByAnotherProgram };

struct DamageCase {
    const char* name;
    size_t step;
    Damage damage;
};

inline const DamageCase kDamageCases[] = {
    {"ChangedByAByte", 2, Damage::ChangedByAByte},
    {"CutShort", 6, Damage::CutShort},
    {"Missing", 4, Damage::Missing},
    {"HeldByAnotherProgram", 0, Damage::HeldByAnotherProgram},
};

inline void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

// Changes, cuts short or removes the file that holds bytes, as the case says, and gives what it
// holds then. A file held by another program is left for the test to hold, its own way.
inline std::string Damaged(const DamageCase& c, const std::string& path, std::string bytes) {
    switch (c.damage) {
        case Damage::ChangedByAByte:
            bytes[bytes.size() / 2] ^= 0x20;
            testfiles::WriteFile(path, bytes);
            break;
        case Damage::CutShort:
            bytes.pop_back();
            testfiles::WriteFile(path, bytes);
            break;
        case Damage::Missing:
            EXPECT_TRUE(DeleteFileA(path.c_str())) << path;
            break;
        case Damage::HeldByAnotherProgram:
            break;
    }
    return bytes;
}

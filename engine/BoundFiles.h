#pragma once
#include <windows.h>

#include <iterator>
#include <string>
#include <string_view>

#include "engine/CopyPlan.h"
#include "platform/Sha256.h"

// The update's eight files as the release bound them into the program: the size and SHA-256 of
// each, in the resource UPDATEFILES (RCDATA), which the signature covers. The resource is text:
//     skorel-update-files 1
// then a line a file, in the copy plan's order, its source's name, its size in decimal and its
// digest in 64 small hexadecimal digits, one blank between them, each line ending in "\n":
//     hh 1048576 9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08
// cmake/BindUpdateFiles.cmake writes it. A program without the resource is unbound: it copies
// whatever files lie beside it, as a development build does.

struct BoundFile {
    ULONGLONG size = 0;
    platform::Sha256Digest digest;
};

struct BoundFiles {
    enum Kind {
        Unbound,     // no resource: nothing is checked
        Bound,       // every file's size and digest
        Unreadable,  // a resource that is not the table above: nothing is taken
    };
    Kind kind = Unbound;
    BoundFile files[std::size(kCopyPlan)];
};

constexpr char kBoundFilesHeader[] = "skorel-update-files 1\n";

// The table's text as above; Unreadable for anything else.
BoundFiles ParseBoundFiles(std::string_view table);

// This program's own, read from its resource at the first call (made on one thread).
const BoundFiles& BoundFilesOfThisProgram();

// What the log's first lines say of the program: whether it checks the update's files.
const char* BindingDescription(const BoundFiles& bound);

// True when the bytes are the step's file as bound (its size and digest), or nothing is bound.
// A digest that cannot be taken is no match.
bool BindingTakes(const BoundFiles& bound, int step, std::string_view bytes);

#pragma once
#include <string>
#include <vector>

#include "tests/support/UnixCommand.h"

// Folders and files of another Unix account: Wine shows them as ones the user may not change,
// as only administrators may change Program Files on Windows. Given back at the end.
class OfAnotherAccount {
public:
    explicit OfAnotherAccount(std::vector<std::string> paths) : paths_(std::move(paths)) {
        for (const std::string& path : paths_) SetOwner(path, "nobody");
    }
    ~OfAnotherAccount() {
        for (const std::string& path : paths_) SetOwner(path, "$(id -u)");
    }
    OfAnotherAccount(const OfAnotherAccount&) = delete;
    OfAnotherAccount& operator=(const OfAnotherAccount&) = delete;

private:
    static void SetOwner(const std::string& path, const char* account) {
        unixcommand::Run(std::string("chown ") + account + " " +
                         unixcommand::Quoted(unixcommand::UnixPathOf(path)));
    }
    std::vector<std::string> paths_;
};

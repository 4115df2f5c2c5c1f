// The elevated instance started by hand, as another program could start it: it does its one
// job for the user's instance that the ticket names, and nothing else. Whatever else it is
// given it does nothing, shows nothing and ends with 4.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/HandOver.h"
#include "platform/MessagePipe.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestRegistry.h"

namespace {

using namespace std::string_literals;
using testfiles::ReadFile;

const char kInstallation[] = "e:\\apps\\sys";
const char kElsewhere[] = "e:\\elsewhere";
const char kMark[] = "c:\\mark.ico";
constexpr int kMarkStep = 4;
constexpr int kFirstInstallationStep = 0;
constexpr int kLauncherStep = 7;

std::string Recorded() {
    const auto value =
        testregistry::ReadValue(HKEY_CURRENT_CONFIG, testregistry::kInstallation, "path");
    return value ? std::string(value->data.c_str()) : "(none)";
}

std::string Option(const Ticket& ticket) { return kElevatedOption + ticket.text; }

// A ticket of this process that names no pipe yet.
Ticket OwnTicket() { return NewTicket(); }

class ElevatedInstance : public testing::Test {
protected:
    void SetUp() override {
        testfiles::MakeFolders(kInstallation);
        testfiles::MakeFolders(kElsewhere);
        testfiles::PlaceFile(std::string(kInstallation) + "\\qmx.exe", "the product");
        testregistry::DeleteValue(HKEY_CURRENT_CONFIG, testregistry::kInstallation, "path");
        ASSERT_FALSE(ReadFile(kMark));
        ASSERT_EQ(Recorded(), "(none)");
    }

    // The program started with the arguments; serve, when given, runs once it has started.
    static programrun::Result Run(const std::string& arguments,
                                  const std::function<void(DWORD)>& serve = nullptr) {
        programrun::Result run =
            programrun::Run(testfiles::BuildFile(UPDATE_PROGRAM), arguments, "c:\\", 30000, serve);
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.windowsSeen, std::vector<std::wstring>()) << "no window of any kind";
        return run;
    }

    static void ExpectNothingDone() {
        EXPECT_FALSE(ReadFile(kMark));
        EXPECT_FALSE(ReadFile(std::string(kInstallation) + "\\hh"));
        EXPECT_FALSE(ReadFile(std::string(kElsewhere) + "\\hh"));
        EXPECT_EQ(Recorded(), "(none)");
    }
};

// Serves the ticket's pipe to the started instance: sends each message and keeps each reply,
// until the instance stops answering.
struct Server {
    Ticket ticket = OwnTicket();
    platform::MessagePipe pipe;
    std::vector<std::string> requests;
    std::vector<std::string> replies;
    bool connected = false;

    void operator()(DWORD processId) {
        HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, processId);
        ASSERT_TRUE(process);
        connected = pipe.AwaitClient(process);
        CloseHandle(process);
        for (const std::string& request : requests) {
            std::string reply;
            if (!pipe.Send(request) || pipe.Receive(reply, 4096) != platform::PipeRead::Message)
                break;
            replies.push_back(reply);
        }
        pipe.Close();
    }
};

TEST_F(ElevatedInstance, StartedWithoutAUserInstanceDoesNothing) {
    const Ticket unknown = OwnTicket();
    const std::string kCases[] = {
        kElevatedOption,
        kElevatedOption + "garbage"s,
        kElevatedOption + "0-0123456789abcdef"s,
        kElevatedOption + "12-0123456789ABCDEF"s,  // the random part is in small letters
        kElevatedOption + unknown.text + " /S",
        Option(unknown),  // a ticket whose pipe nobody serves
    };
    for (const std::string& arguments : kCases) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(Run(arguments).exitCode, 4u);
        ExpectNothingDone();
    }
}

// A pipe of the right name whose server is not the process the ticket names.
TEST_F(ElevatedInstance, PipeOfAnotherProcessIsNotTaken) {
    Ticket other = OwnTicket();
    other.text = "4" + other.text.substr(other.text.find('-'));
    other.processId = 4;
    platform::MessagePipe pipe;
    ASSERT_TRUE(pipe.Create(PipeNameOf(other)));
    EXPECT_EQ(Run(Option(other)).exitCode, 4u);
    ExpectNothingDone();
}

// Each file replaced whole, as the user's own copies are: what a killed run left beside the
// target is gone, and the old file gives way to the new one.
TEST_F(ElevatedInstance, DoesWhatTheUserInstanceAsksThenEndsWithZero) {
    const std::string hh = std::string(kInstallation) + "\\hh";
    testfiles::WriteFile(hh, "hh's old bytes");
    testfiles::WriteFile(hh + ".updating", "cut short by a killed run");
    Server server;
    ASSERT_TRUE(server.pipe.Create(PipeNameOf(server.ticket)));
    server.requests = {
        EncodeRequest({RequestKind::Copy, kMarkStep, "", "the icon's bytes"}),
        EncodeRequest({RequestKind::Copy, kFirstInstallationStep, kInstallation, "hh's bytes"}),
        EncodeRequest({RequestKind::Record, 0, kInstallation, ""}),
    };
    const programrun::Result run = Run(Option(server.ticket), std::ref(server));
    EXPECT_TRUE(server.connected);
    EXPECT_EQ(server.replies, std::vector<std::string>(3, std::string(4, '\0')));
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(ReadFile(kMark), "the icon's bytes");
    EXPECT_EQ(ReadFile(hh), "hh's bytes");
    EXPECT_FALSE(ReadFile(hh + ".updating"));
    EXPECT_FALSE(ReadFile(std::string(kMark) + ".updating"));
    EXPECT_EQ(Recorded(), kInstallation);
}

// Each is refused before anything is written, however the rest of the message reads.
TEST_F(ElevatedInstance, RequestItIsNotToDoEndsItWithFour) {
    const std::string copyOfMark = EncodeRequest({RequestKind::Copy, kMarkStep, "", "bytes"});
    struct Case {
        const char* name;
        std::string request;
    };
    const Case kCases[] = {
        {"unknown kind", "X" + copyOfMark.substr(1)},
        {"the launcher, which the user copies",
         EncodeRequest({RequestKind::Copy, kLauncherStep, kInstallation, "bytes"})},
        {"a step the plan has not", EncodeRequest({RequestKind::Copy, 8, kInstallation, "bytes"})},
        {"a folder that does not hold the product",
         EncodeRequest({RequestKind::Copy, kFirstInstallationStep, kElsewhere, "bytes"})},
        {"a folder with c:\\mark.ico",
         EncodeRequest({RequestKind::Copy, kMarkStep, kElsewhere, "bytes"})},
        {"cut short", copyOfMark.substr(0, 3)},
        {"a folder longer than the message",
         copyOfMark.substr(0, 2) + "\xff\x00\x00\x00"s + "bytes"},
        {"a record with content", EncodeRequest({RequestKind::Record, 0, kInstallation, "x"})},
        {"a record of no folder", EncodeRequest({RequestKind::Record, 0, "", ""})},
        {"a record of two lines",
         EncodeRequest({RequestKind::Record, 0, kInstallation + "\r\nx"s, ""})},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Server server;
        ASSERT_TRUE(server.pipe.Create(PipeNameOf(server.ticket)));
        server.requests = {c.request, copyOfMark};
        const programrun::Result run = Run(Option(server.ticket), std::ref(server));
        EXPECT_TRUE(server.connected);
        EXPECT_EQ(server.replies, std::vector<std::string>()) << "no answer, no later request";
        EXPECT_EQ(run.exitCode, 4u);
        ExpectNothingDone();
    }
}

}  // namespace

#include "engine/ElevatedInstance.h"

#include <windows.h>

#include "engine/CopyPlan.h"
#include "engine/ElevatedRules.h"
#include "engine/HandOver.h"
#include "engine/InstallPath.h"
#include "engine/Unattended.h"
#include "engine/InstallationRecord.h"
#include "platform/JoinedText.h"
#include "platform/MessagePipe.h"
#include "platform/Registry.h"
#include "platform/Security.h"

namespace {

// The option's text after the program's name, which this program's own start quotes.
std::string OptionOf(const std::string& commandLine) {
    size_t at = 0;
    if (!commandLine.empty() && commandLine[0] == '"') {
        at = commandLine.find('"', 1);
        at = at == std::string::npos ? commandLine.size() : at + 1;
    } else {
        at = commandLine.find(' ');
        if (at == std::string::npos) at = commandLine.size();
    }
    while (at < commandLine.size() && commandLine[at] == ' ') ++at;
    return commandLine.substr(at);
}

bool StartsWithOption(const std::string& argument) {
    const int length = sizeof kElevatedOption - 1;
    return argument.size() >= static_cast<size_t>(length) &&
           CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, argument.data(), length,
                          kElevatedOption, length) == CSTR_EQUAL;
}

// A copy the user cannot make: into a folder on a local disk whose path, as held, nobody but
// an administrator can change. nullopt for one it must not make. Bytes for c:\mark.ico that
// are no icon are a failed copy, told as such.
std::optional<Reply> ServeCopy(const Request& request, HANDLE user) {
    if (!ElevatedInstanceMayCopy(request.step, request.folder)) return std::nullopt;
    std::string folder;
    std::string name;
    PlannedTarget(request.step, request.folder, folder, name);
    const bool installation = kCopyPlan[request.step].folder == TargetFolder::Installation;
    if (!installation && !IsIconFile(request.content)) return Reply{ERROR_BAD_FORMAT, {}};
    platform::HeldPath held;
    if (!IsLocalDrive(folder, installation) || held.Hold(folder) ||
        (installation && !HoldsPlainProduct(held)))
        return std::nullopt;
    // The user's own process makes every copy the user may make: this one is not needed.
    if (UserMayChangeEntry(user, held, name) != false) return std::nullopt;
    return Reply{held.ReplaceEntry(name, request.content,
                                   request.written.dwHighDateTime ? &request.written : nullptr),
                 {}};
}

// A folder on a network drive or share is recorded as text: nothing of it is opened.
std::optional<Reply> ServeRecord(const Request& request) {
    if (!ElevatedInstanceMayRecord(request.folder)) return std::nullopt;
    if (IsLocalDrive(request.folder, false)) {
        platform::HeldPath held;
        if (held.Hold(request.folder) || !HoldsPlainProduct(held)) return std::nullopt;
    }
    try {
        SaveInstallPath(request.folder);
        return Reply{};
    } catch (const platform::RegistryError& error) {
        return Reply{ERROR_WRITE_FAULT, error.what()};
    }
}

std::optional<Reply> Serve(const Request& request, HANDLE user) {
    switch (request.kind) {
        case RequestKind::Copy:
            return ServeCopy(request, user);
        case RequestKind::Record:
            return ServeRecord(request);
    }
    return std::nullopt;
}

int ServeUntilTheEnd(platform::MessagePipe& pipe, HANDLE user) {
    for (;;) {
        std::string message;
        switch (pipe.Receive(message, kMaxRequestSize)) {
            case platform::PipeRead::Ended:
                return kExitDone;
            case platform::PipeRead::Message:
                break;
            default:
                return kExitBadCommandLine;
        }
        const auto request = DecodeRequest(std::move(message));
        const auto reply = request ? Serve(*request, user) : std::nullopt;
        if (!reply || !pipe.Send(EncodeReply(*reply))) return kExitBadCommandLine;
    }
}

}  // namespace

bool IsElevatedInstanceCall(const std::string& commandLine) {
    return StartsWithOption(OptionOf(commandLine));
}

// The user is the one whose process serves the pipe: held open first, so that its process id
// names no other process by the time the pipe's server is checked against it.
int RunElevatedInstance(const std::string& commandLine) {
    const std::string option = OptionOf(commandLine);
    const auto ticket = ParseTicket(option.substr(sizeof kElevatedOption - 1));
    if (!ticket) return kExitBadCommandLine;
    constexpr DWORD kQueryLimitedInformation = 0x1000;  // from Windows Vista on
    const HANDLE process = OpenProcess(kQueryLimitedInformation, FALSE, ticket->processId);
    if (!process) return kExitBadCommandLine;
    platform::MessagePipe pipe;
    const HANDLE user = pipe.Open(PipeNameOf(*ticket), ticket->processId)
                            ? platform::IdentityTokenOf(process)
                            : nullptr;
    CloseHandle(process);
    const int exitCode = user ? ServeUntilTheEnd(pipe, user) : kExitBadCommandLine;
    if (user) CloseHandle(user);
    return exitCode;
}

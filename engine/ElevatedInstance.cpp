#include "engine/ElevatedInstance.h"

#include <windows.h>

#include "engine/CopyPlan.h"
#include "engine/HandOver.h"
#include "engine/InstallPath.h"
#include "engine/Unattended.h"
#include "engine/InstallationRecord.h"
#include "platform/JoinedText.h"
#include "platform/LongPath.h"
#include "platform/MessagePipe.h"
#include "platform/Registry.h"
#include "platform/WholeFileReplace.h"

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

std::string TargetOf(const Request& request) {
    const CopyStep& step = kCopyPlan[request.step];
    if (step.folder == TargetFolder::Fixed) return step.target;
    return platform::Joined({request.folder, "\\", step.target});
}

// The reply to a request the instance may take; nullopt for one it must not.
std::optional<Reply> Serve(const Request& request) {
    if (request.kind == RequestKind::Copy) {
        if (!ElevatedInstanceMayCopy(request.step, request.folder)) return std::nullopt;
        // Replaced whole, as the user's own copies are.
        platform::NewBytes bytes;
        bytes.content = &request.content;
        return Reply{platform::ReplaceFileWhole(bytes, platform::LongPathOf(TargetOf(request))),
                     {}};
    }
    if (!ElevatedInstanceMayRecord(request.folder)) return std::nullopt;
    try {
        SaveInstallPath(request.folder);
        return Reply{};
    } catch (const platform::RegistryError& error) {
        return Reply{ERROR_WRITE_FAULT, error.what()};
    }
}

}  // namespace

bool IsElevatedInstanceCall(const std::string& commandLine) {
    return StartsWithOption(OptionOf(commandLine));
}

int RunElevatedInstance(const std::string& commandLine) {
    const std::string option = OptionOf(commandLine);
    const auto ticket = ParseTicket(option.substr(sizeof kElevatedOption - 1));
    platform::MessagePipe pipe;
    if (!ticket || !pipe.Open(PipeNameOf(*ticket), ticket->processId)) return kExitBadCommandLine;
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
        const auto request = DecodeRequest(message);
        const auto reply = request ? Serve(*request) : std::nullopt;
        if (!reply || !pipe.Send(EncodeReply(*reply))) return kExitBadCommandLine;
    }
}

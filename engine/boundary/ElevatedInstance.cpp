#include "engine/boundary/ElevatedInstance.h"

#include <windows.h>

#include <memory>

#include "engine/BoundFiles.h"
#include "engine/CopyPlan.h"
#include "engine/boundary/ElevatedBesides.h"
#include "engine/boundary/ElevatedRules.h"
#include "engine/boundary/HandOver.h"
#include "engine/boundary/ProgramCopy.h"
#include "engine/boundary/WhoMayChange.h"
#include "engine/ExitCodes.h"
#include "engine/InstallationRecord.h"
#include "platform/JoinedText.h"
#include "platform/MessagePipe.h"
#include "platform/Registry.h"
#include "platform/SystemText.h"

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

// The folder of a copy the user cannot make: on a local disk, its path, as held, one that
// nobody but the machine's keepers can change. Null for a copy it must not make.
std::unique_ptr<HeldFolder> FolderToCopyInto(const Request& request, std::wstring& name) {
    if (!IsStepToHandOver(request.step, request.folder)) return nullptr;
    // An installation file changes with the set only: it waits beside its target for its name.
    const bool installation = kCopyPlan[request.step].folder == TargetFolder::Installation;
    if (installation && request.kind == RequestKind::Copy) return nullptr;
    std::string folder;
    std::string target;
    PlannedTarget(request.step, request.folder, folder, target);
    auto held = std::make_unique<HeldFolder>();
    if (!IsLocalDrive(folder, installation) || held->Hold(LongFormOf(folder), false) ||
        (installation && !HoldsPlainProduct(*held)))
        return nullptr;
    name = platform::FromSystemCodePage(target);
    // Where anyone else may change it, the user's own process makes the copy: this one is not
    // needed, and would write where others lead it.
    if (OthersMayChangeEntry(*held, name) != false) return nullptr;
    return held;
}

// Bytes for c:\mark.ico that are no icon are a failed copy, told as such. Beside: the bytes
// wait beside the target for its name. A bound program takes only the bytes bound for the
// step's file: any other is a request it is not to do.
std::optional<Reply> ServeCopy(const Request& request, ElevatedBesides& besides) {
    if (!BindingTakes(BoundFilesOfThisProgram(), request.step, request.content))
        return std::nullopt;
    std::wstring name;
    auto held = FolderToCopyInto(request, name);
    if (!held) return std::nullopt;
    if (kCopyPlan[request.step].folder == TargetFolder::Fixed && !IsIconFile(request.content))
        return Reply{ERROR_BAD_FORMAT, {}};
    const FILETIME* written = request.written.dwHighDateTime ? &request.written : nullptr;
    if (const DWORD error =
            besides.Write(request.step, std::move(held), name, request.content, written))
        return Reply{error, {}};
    if (request.kind == RequestKind::Beside) return Reply{};
    // Replaced now, on its own.
    return Reply{besides.TakeName(request.step, false).value_or(ERROR_INVALID_HANDLE), {}};
}

std::optional<Reply> ServeTakeName(const Request& request, ElevatedBesides& besides) {
    const auto error =
        besides.TakeName(request.step, request.kind == RequestKind::TakeNameAtRestart);
    if (!error) return std::nullopt;
    return Reply{*error, {}};
}

// A folder on a network drive or share is recorded as text: nothing of it is opened.
std::optional<Reply> ServeRecord(const Request& request) {
    if (!ElevatedInstanceMayRecord(request.folder)) return std::nullopt;
    if (IsLocalDrive(request.folder, false)) {
        HeldFolder held;
        if (held.Hold(LongFormOf(request.folder), false) || !HoldsPlainProduct(held))
            return std::nullopt;
    }
    try {
        SaveInstallPath(request.folder);
        return Reply{};
    } catch (const platform::RegistryError& error) {
        return Reply{ERROR_WRITE_FAULT, error.what()};
    }
}

std::optional<Reply> Serve(const Request& request, ElevatedBesides& besides) {
    switch (request.kind) {
        case RequestKind::Copy:
        case RequestKind::Beside:
            return ServeCopy(request, besides);
        case RequestKind::TakeName:
        case RequestKind::TakeNameAtRestart:
            return ServeTakeName(request, besides);
        case RequestKind::Record:
            return ServeRecord(request);
    }
    return std::nullopt;
}

int ServeUntilTheEnd(platform::MessagePipe& pipe) {
    ElevatedBesides besides;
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
        const auto reply = request ? Serve(*request, besides) : std::nullopt;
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
    const bool connected = SealProgramCopyFolder(PipeNameOf(*ticket)) &&
                           pipe.Open(PipeNameOf(*ticket), ticket->processId);
    CloseHandle(process);
    return connected ? ServeUntilTheEnd(pipe) : kExitBadCommandLine;
}

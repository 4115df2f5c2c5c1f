#include "engine/boundary/ElevatedSteps.h"

#include <shellapi.h>

#include "engine/CopyPlan.h"
#include "engine/HeldSources.h"
#include "engine/InstallationRecord.h"
#include "engine/boundary/ElevatedRules.h"
#include "engine/boundary/ProgramCopy.h"
#include "engine/boundary/WhoMayChange.h"
#include "platform/JoinedText.h"
#include "platform/Registry.h"
#include "platform/SystemText.h"
#include "platform/SystemDllsOnDemand.h"
#include "platform/ProcessFolders.h"

namespace {

constexpr size_t kMaxReplySize = 4096;
constexpr DWORD kInstanceEndMs = 5000;

DWORD ReadAll(HANDLE file, std::string& content, size_t maxSize = kMaxRequestSize) {
    const DWORD size = GetFileSize(file, nullptr);
    if (size == INVALID_FILE_SIZE) return GetLastError();
    if (size > maxSize) return ERROR_FILE_TOO_LARGE;
    content.resize(size);
    DWORD done = 0;
    if (!ReadFile(file, &content[0], size, &done, nullptr)) return GetLastError();
    return done == size ? 0 : ERROR_HANDLE_EOF;
}

// With its time of writing, where one is asked for.
DWORD ReadWholeFile(const std::string& path, std::string& content, size_t maxSize = kMaxRequestSize,
                    FILETIME* written = nullptr) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    if (written) GetFileTime(file, nullptr, nullptr, written);
    const DWORD error = ReadAll(file, content, maxSize);
    CloseHandle(file);
    return error;
}

DWORD WriteNewFile(const std::string& path, const std::string& content) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    DWORD done = 0;
    const BOOL wrote =
        WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &done, nullptr);
    const DWORD error = wrote ? 0 : GetLastError();
    CloseHandle(file);
    return error;
}

// ShellExecuteEx may hand the start to the shell's COM objects.
DWORD StartElevated(HWND owner, const std::string& program, const std::string& parameters,
                    HANDLE& process) {
    const bool com = SUCCEEDED(platform::CallCoInitialize());
    const std::string folder = platform::SystemFolder();
    SHELLEXECUTEINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.hwnd = owner;
    info.lpVerb = "runas";
    info.lpFile = program.c_str();
    info.lpParameters = parameters.c_str();
    info.lpDirectory = folder.c_str();
    info.nShow = SW_HIDE;
    const BOOL started = platform::CallShellExecuteExA(&info);
    const DWORD error = started ? 0 : GetLastError();
    if (com) platform::CallCoUninitialize();
    if (!started) return error ? error : ERROR_CANCELLED;
    process = info.hProcess;
    return process ? 0 : ERROR_INVALID_HANDLE;
}

// The elevated instance refuses a copy into a folder anyone but the machine's keepers may
// change: asked for it, it would end.
bool ElevatedInstanceWouldTake(int step, const std::string& installation) {
    std::string folder;
    std::string name;
    PlannedTarget(step, installation, folder, name);
    if (!IsPlainDrivePath(folder)) return false;
    HeldFolder held;
    if (held.Hold(LongFormOf(folder), false)) return false;
    return OthersMayChangeEntry(held, platform::FromSystemCodePage(name)) == false;
}

}  // namespace

ElevatedSteps::~ElevatedSteps() { Stop(); }

// Written, then held shared for reading only, then compared: no program can change it between
// the check and the instance's end, and a change made before the hold is seen.
DWORD ElevatedSteps::PlaceProgramCopy(const Ticket& ticket) {
    std::string program;
    if (const DWORD error = ReadWholeFile(platform::ProgramFile(), program)) return error;
    const std::string folder = platform::Joined({platform::TempFolder(), PipeNameOf(ticket)});
    if (const DWORD error = MakeProgramCopyFolder(folder)) return error;
    copyFolder_ = folder;
    const std::string file = platform::Joined({folder, "\\", kProgramCopyName});
    if (const DWORD error = WriteNewFile(file, program)) return error;
    copyFile_ = file;
    programCopy_ = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (programCopy_ == INVALID_HANDLE_VALUE) return GetLastError();
    // Anything else there could be loaded beside the program.
    if (!HoldsOnlyTheProgramCopy(folder)) return ERROR_FILE_INVALID;
    std::string placed;
    if (const DWORD error = ReadAll(programCopy_, placed)) return error;
    return placed == program ? 0 : ERROR_FILE_INVALID;
}

DWORD ElevatedSteps::Start(HWND owner) {
    if (Running()) return 0;
    Stop();
    RemoveProgramCopiesLeft();
    const Ticket ticket = NewTicket();
    DWORD error = pipe_.Create(PipeNameOf(ticket)) ? PlaceProgramCopy(ticket) : GetLastError();
    if (!error)
        error = StartElevated(owner, copyFile_, platform::Joined({kElevatedOption, ticket.text}),
                              process_);
    if (!error && !pipe_.AwaitClient(process_)) error = ERROR_PIPE_NOT_CONNECTED;
    declined_ = error == ERROR_CANCELLED;
    startError_ = error;
    if (error) Stop();
    return error;
}

bool ElevatedSteps::Running() const {
    return process_ && pipe_.IsOpen() && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

DWORD ElevatedSteps::Ask(const Request& request, Reply& reply) {
    if (!Running()) return startError_ ? startError_ : ERROR_PIPE_NOT_CONNECTED;
    std::string answer;
    const bool answered = pipe_.Send(EncodeRequest(request)) &&
                          pipe_.Receive(answer, kMaxReplySize) == platform::PipeRead::Message;
    const auto decoded = answered ? DecodeReply(answer) : std::nullopt;
    if (!decoded) {
        Stop();
        startError_ = ERROR_BROKEN_PIPE;
        return ERROR_BROKEN_PIPE;
    }
    reply = *decoded;
    return 0;
}

DWORD ElevatedSteps::SendFile(RequestKind kind, int step, const std::string& installation,
                              const std::string& source) {
    if (!Running()) return startError_ ? startError_ : ERROR_PIPE_NOT_CONNECTED;
    if (!ElevatedInstanceWouldTake(step, installation)) return ERROR_ACCESS_DENIED;
    Request request;
    request.kind = kind;
    request.step = step;
    if (kCopyPlan[step].folder == TargetFolder::Installation) request.folder = installation;
    const size_t room = kMaxRequestSize - kRequestHeaderSize - request.folder.size();
    // The copy carries the source's date, as the user's own copies do.
    const HANDLE held = sources_ ? sources_->HeldSource(step) : INVALID_HANDLE_VALUE;
    if (const DWORD error = held != INVALID_HANDLE_VALUE
                                ? ReadHeldSource(held, request.content, room, &request.written)
                                : ReadWholeFile(source, request.content, room, &request.written))
        return error;
    Reply reply;
    if (const DWORD error = Ask(request, reply)) return error;
    return reply.error;
}

DWORD ElevatedSteps::Copy(int step, const std::string& installation, const std::string& source) {
    return SendFile(RequestKind::Copy, step, installation, source);
}

bool ElevatedSteps::WouldTake(int step, const std::string& installation) {
    return ElevatedInstanceWouldTake(step, installation);
}

DWORD ElevatedSteps::WriteBeside(int step, const std::string& installation,
                                 const std::string& source) {
    return SendFile(RequestKind::Beside, step, installation, source);
}

DWORD ElevatedSteps::TakeName(int step, bool atRestart) {
    Request request;
    request.kind = atRestart ? RequestKind::TakeNameAtRestart : RequestKind::TakeName;
    request.step = step;
    Reply reply;
    if (const DWORD error = Ask(request, reply)) return error;
    return reply.error;
}

// Without the instance the record is tried here: it fails, where the user may not write it, as
// it always did.
void ElevatedSteps::Record(const std::string& installation) {
    Request request;
    request.kind = RequestKind::Record;
    request.folder = installation;
    Reply reply;
    if (Ask(request, reply)) return SaveInstallPath(installation);
    if (reply.error) throw platform::RegistryError(reply.text);
}

void ElevatedSteps::Stop() {
    pipe_.Close();
    if (process_) {
        WaitForSingleObject(process_, kInstanceEndMs);
        CloseHandle(process_);
        process_ = nullptr;
    }
    if (programCopy_ != INVALID_HANDLE_VALUE) CloseHandle(programCopy_);
    programCopy_ = INVALID_HANDLE_VALUE;
    if (!copyFile_.empty()) DeleteFileA(copyFile_.c_str());
    if (!copyFolder_.empty()) RemoveDirectoryA(copyFolder_.c_str());
    copyFile_.clear();
    copyFolder_.clear();
}

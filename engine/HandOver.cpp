#include "engine/HandOver.h"

#include <ntsecapi.h>

#include "engine/CopyPlan.h"
#include "engine/InstallSearch.h"
#include "platform/FileSearch.h"
#include "platform/JoinedText.h"

namespace {

constexpr size_t kRandomBytes = 8;
constexpr size_t kHeaderSize = 6;  // kind, step, the folder's length in four bytes

const char kHexDigits[] = "0123456789abcdef";

// Lowest byte first: 300, which is 0x12C, is written as 2C 01 00 00.
void PutNumber(std::string& message, DWORD value) {
    for (int shift = 0; shift < 32; shift += 8) message += static_cast<char>(value >> shift);
}

// Undoes PutNumber. The caller makes sure that four bytes exist at the place; the cast keeps a
// byte of 0x80 or more from being extended as a negative char.
DWORD NumberAt(const std::string& message, size_t at) {
    DWORD value = 0;
    for (int byte = 3; byte >= 0; --byte)
        value = value << 8 | static_cast<unsigned char>(message[at + byte]);
    return value;
}

bool IsDigits(const std::string& text, const char* digits) {
    return !text.empty() && text.find_first_not_of(digits) == std::string::npos;
}

// A path without control characters or quotes, which no folder name holds.
bool IsPlainPath(const std::string& path) {
    if (path.empty() || path.size() >= MAX_PATH) return false;
    for (char c : path)
        if (static_cast<unsigned char>(c) < ' ' || c == '"') return false;
    return true;
}

}  // namespace

Ticket NewTicket() {
    unsigned char random[kRandomBytes] = {};
    RtlGenRandom(random, sizeof random);
    Ticket ticket;
    ticket.processId = GetCurrentProcessId();
    ticket.text = platform::Joined({std::to_string(ticket.processId), "-"});
    for (unsigned char byte : random) {
        ticket.text += kHexDigits[byte >> 4];
        ticket.text += kHexDigits[byte & 15];
    }
    return ticket;
}

std::optional<Ticket> ParseTicket(const std::string& text) {
    const size_t dash = text.find('-');
    // A 32-bit number has at most ten digits, which also keeps the sum below from overflowing. A
    // dash in front leaves an empty id, which IsDigits refuses.
    if (dash == std::string::npos || dash > 10) return std::nullopt;
    const std::string id = text.substr(0, dash);
    const std::string random = text.substr(dash + 1);
    if (!IsDigits(id, "0123456789") || random.size() != 2 * kRandomBytes ||
        !IsDigits(random, kHexDigits))
        return std::nullopt;
    unsigned long long processId = 0;
    for (char digit : id) processId = processId * 10 + (digit - '0');
    // Ten digits can still be too many: 4294967296 is one past the largest id.
    if (processId == 0 || processId > 0xFFFFFFFFull) return std::nullopt;
    return Ticket{static_cast<DWORD>(processId), text};
}

std::string PipeNameOf(const Ticket& ticket) {
    return platform::Joined({"skorel-update-", ticket.text});
}

std::string EncodeRequest(const Request& request) {
    std::string message;
    message += static_cast<char>(request.kind);
    message += static_cast<char>(request.step);
    PutNumber(message, static_cast<DWORD>(request.folder.size()));
    return platform::Joined({message, request.folder, request.content});
}

std::optional<Request> DecodeRequest(const std::string& message) {
    if (message.size() < kHeaderSize || message.size() > kMaxRequestSize) return std::nullopt;
    Request request;
    request.kind = static_cast<RequestKind>(message[0]);
    request.step = static_cast<unsigned char>(message[1]);
    const DWORD folderSize = NumberAt(message, 2);
    if (folderSize > message.size() - kHeaderSize) return std::nullopt;
    request.folder = message.substr(kHeaderSize, folderSize);
    request.content = message.substr(kHeaderSize + folderSize);
    switch (request.kind) {
        case RequestKind::Copy:
            return request;
        case RequestKind::Record:
            if (request.step != 0 || !request.content.empty()) return std::nullopt;
            return request;
    }
    return std::nullopt;
}

std::string EncodeReply(const Reply& reply) {
    std::string message;
    PutNumber(message, reply.error);
    return platform::Joined({message, reply.text});
}

std::optional<Reply> DecodeReply(const std::string& message) {
    // Exactly four bytes is a whole reply, with an empty text.
    if (message.size() < 4) return std::nullopt;
    return Reply{NumberAt(message, 0), message.substr(4)};
}

bool ElevatedInstanceMayCopy(int step, const std::string& folder) {
    if (step < 0 || step >= static_cast<int>(std::size(kCopyPlan))) return false;
    switch (kCopyPlan[step].folder) {
        case TargetFolder::Fixed:
            return folder.empty();
        case TargetFolder::Installation:
            return IsPlainPath(folder) &&
                   platform::FileExists(platform::Joined({folder, "\\", kProductProgram}));
        case TargetFolder::Desktop:
            break;
    }
    return false;
}

bool ElevatedInstanceMayRecord(const std::string& folder) { return IsPlainPath(folder); }

/*
 * Turns tickets, requests and replies into byte strings and back, so that both ends of the pipe
 * agree on one layout. A ticket's text passes through ParseTicket on the receiving side, and
 * PipeNameOf derives the same pipe name from it on either side. Requests and replies put
 * fixed-size fields first and text of varying length after them. The decoders check sizes before
 * they read, and answer nullopt for a message that does not fit.
 */
#include "engine/boundary/HandOver.h"

#include "platform/JoinedText.h"

namespace {

constexpr size_t kRandomBytes = 8;

const char kHexDigits[] = "0123456789abcdef";

// Lowest byte first: 0x0102 goes out as 02 01 00 00, the order NumberAt reads back.
void PutNumber(std::string& message, DWORD value) {
    for (int shift = 0; shift < 32; shift += 8) message += static_cast<char>(value >> shift);
}

// The caller must have checked that four bytes stand at this place. The cast to unsigned char
// keeps a byte such as 0xFF from being sign-extended over the higher bits.
DWORD NumberAt(const std::string& message, size_t at) {
    DWORD value = 0;
    for (int byte = 3; byte >= 0; --byte)
        value = value << 8 | static_cast<unsigned char>(message[at + byte]);
    return value;
}

bool IsDigits(const std::string& text, const char* digits) {
    return !text.empty() && text.find_first_not_of(digits) == std::string::npos;
}

}  // namespace

// The part after the process id only keeps two tickets of one process apart: no secret could
// keep another program of the same user out, so none is made, and no function is imported for
// it (the system's random bytes come from a DLL the loader looks for beside the program).
Ticket NewTicket() {
    LARGE_INTEGER counter = {};
    QueryPerformanceCounter(&counter);
    unsigned char random[kRandomBytes] = {};
    for (size_t byte = 0; byte < kRandomBytes; ++byte)
        random[byte] = static_cast<unsigned char>(counter.QuadPart >> (8 * byte));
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
    // Ten digits are enough for the largest process id, 4294967295, and keep the sum below far
    // from overflowing 64 bits.
    if (dash == std::string::npos || dash > 10) return std::nullopt;
    const std::string id = text.substr(0, dash);
    const std::string random = text.substr(dash + 1);
    if (!IsDigits(id, "0123456789") || random.size() != 2 * kRandomBytes ||
        !IsDigits(random, kHexDigits))
        return std::nullopt;
    unsigned long long processId = 0;
    for (char digit : id) processId = processId * 10 + (digit - '0');
    // Ten digits can still be too many: 9999999999 passes the length check and is refused here,
    // before the cast would cut it.
    if (processId == 0 || processId > 0xFFFFFFFFull) return std::nullopt;
    return Ticket{static_cast<DWORD>(processId), text};
}

std::string PipeNameOf(const Ticket& ticket) {
    return platform::Joined({"skorel-update-", ticket.text});
}

std::string EncodeRequest(const Request& request) {
    std::string message;
    message += static_cast<char>(request.kind);
    // The step travels in one byte, so only 0 to 255 come back unchanged.
    message += static_cast<char>(request.step);
    PutNumber(message, static_cast<DWORD>(request.folder.size()));
    PutNumber(message, request.written.dwLowDateTime);
    PutNumber(message, request.written.dwHighDateTime);
    return platform::Joined({message, request.folder, request.content});
}

// The content is the message's own bytes, moved to the front: a large file is held once.
std::optional<Request> DecodeRequest(std::string&& message) {
    // Must come first: the reads up to byte 13 and the subtraction below rely on a whole header.
    if (message.size() < kRequestHeaderSize || message.size() > kMaxRequestSize)
        return std::nullopt;
    Request request;
    request.kind = static_cast<RequestKind>(message[0]);
    request.step = static_cast<unsigned char>(message[1]);
    const DWORD folderSize = NumberAt(message, 2);
    request.written = {NumberAt(message, 6), NumberAt(message, 10)};
    // Subtracted rather than added, since a huge folderSize plus the header could wrap in a 32-bit
    // size_t. A message of 20 bytes allows a folder of at most 6.
    if (folderSize > message.size() - kRequestHeaderSize) return std::nullopt;
    request.folder = message.substr(kRequestHeaderSize, folderSize);
    message.erase(0, kRequestHeaderSize + folderSize);
    request.content = std::move(message);
    // The kind is a raw byte from the message and may match no enumerator; such a value falls
    // through to the nullopt at the end.
    switch (request.kind) {
        case RequestKind::Copy:
        case RequestKind::Beside:
            return request;
        case RequestKind::TakeName:
        case RequestKind::TakeNameAtRestart:
            if (!request.folder.empty() || !request.content.empty()) return std::nullopt;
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
    // Exactly four bytes make a valid reply with empty text.
    if (message.size() < 4) return std::nullopt;
    return Reply{NumberAt(message, 0), message.substr(4)};
}

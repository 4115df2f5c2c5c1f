/*
 * Adds up the sizes of the pieces first, so that one reservation holds them all and no append
 * reallocates.
 */
#include "platform/JoinedText.h"

namespace platform {

std::string Joined(std::initializer_list<std::string_view> pieces) {
    std::size_t length = 0;
    for (const std::string_view piece : pieces) length += piece.size();
    std::string text;
    text.reserve(length);
    for (const std::string_view piece : pieces) text.append(piece.data(), piece.size());
    return text;
}

}  // namespace platform

#include "platform/Text1255.h"

#include "platform/SystemText.h"

namespace platform {

namespace {
constexpr unsigned kHebrewCodePage = 1255;
}

std::wstring FromWindows1255(const std::string& text) {
    return FromCodePage(kHebrewCodePage, text);
}

}  // namespace platform

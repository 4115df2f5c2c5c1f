#include "platform/Text1255.h"

#include "platform/SystemText.h"

namespace platform {

std::wstring FromWindows1255(const std::string& text) { return FromCodePage(kWindows1255, text); }

}  // namespace platform

/*
 * Fixes the code page at 1255 and leaves decoding to FromCodePage.
 */
#include "platform/Text1255.h"

#include "platform/SystemText.h"

namespace platform {

std::wstring FromWindows1255(std::string_view text) { return FromCodePage(kWindows1255, text); }

}  // namespace platform

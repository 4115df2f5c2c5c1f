#include "platform/DllSearchGuard.h"

namespace platform {

void RestrictDllSearchToSystemFolder() {}

}  // namespace platform

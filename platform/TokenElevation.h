#pragma once

namespace platform {

// True when the program's token is elevated, or when the system cannot say: Windows XP has no
// such query, and there every administrator runs with all his rights.
bool RunsElevated();

}  // namespace platform

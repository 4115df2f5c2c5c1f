#include "forms/HighContrast.h"

#include <windows.h>

namespace platform {

// The one place the program asks. A test build of the program takes another file in place of
// this one; the shipped program knows no other answer than the system's.
bool HighContrastOn() {
    HIGHCONTRASTW setting = {};
    setting.cbSize = sizeof setting;
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof setting, &setting, 0) &&
           (setting.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

}  // namespace platform

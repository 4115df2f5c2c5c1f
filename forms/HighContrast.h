#pragma once

namespace platform {

// True while the user has the system's high-contrast mode on (SPI_GETHIGHCONTRAST,
// HCF_HIGHCONTRASTON): the windows then draw every text and picture in the system's colours
// in place of their own fixed ones. Asked at each paint, so that a change of the setting shows
// at the repaint it brings.
bool HighContrastOn();

}  // namespace platform

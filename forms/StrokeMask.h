#pragma once
#include <windows.h>

#include "forms/Layout.h"

namespace platform {

// The strokes at dpi as a monochrome bitmap of the size given: 1 where the pen went, 0
// elsewhere. Drawn anew for each scale rather than stretched, so the edges stay sharp and no
// colour but the two is made.
HBITMAP StrokeMask(const PenStrokes& strokes, int width, int height, int dpi);

}  // namespace platform

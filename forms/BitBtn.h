#pragma once
#include "forms/Button.h"

namespace platform {

// A bitmap button; these windows give it no glyph, so it behaves and looks as a push button.
class BitBtn : public Button {
public:
    using Button::Button;

protected:
    const wchar_t* ClassName() const override { return L"TBitBtn"; }
};

}  // namespace platform

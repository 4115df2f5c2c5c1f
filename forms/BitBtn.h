#pragma once
#include "forms/Button.h"

namespace platform {

// A bitmap button; these windows give it no glyph, so it behaves and looks as a push button,
// unless it is to show the system's shield: then the shield stands at its right, the side a
// Hebrew caption begins on.
class BitBtn : public Button {
public:
    using Button::Button;

    // Marks the button as one that leads to Windows' prompt for an administrator's approval.
    // Where the system has no shield (before Vista) the button stays as it is.
    void ShowShield();

protected:
    const wchar_t* ClassName() const override { return L"TBitBtn"; }
    LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void DrawShield() const;

    HICON shield_ = nullptr;
};

}  // namespace platform

#include "forms/Button.h"

namespace platform {

Control::WindowKind Button::Kind() const {
    // Right-to-left reading, but no right alignment: the caption stays centred.
    return {ClassName(), L"BUTTON", BS_PUSHBUTTON, WS_EX_RTLREADING};
}

void Button::ShowAsDefault(bool framed) {
    if (framed == framed_ || !Handle()) return;
    framed_ = framed;
    SendMessageW(Handle(), BM_SETSTYLE, framed ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

}  // namespace platform

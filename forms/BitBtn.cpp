#include "forms/BitBtn.h"

#include "forms/Dpi.h"

namespace platform {
namespace {

constexpr int kShieldIcon = 32518;  // IDI_SHIELD, from Windows Vista on
constexpr int kShieldSize = 16;
constexpr int kShieldMargin = 5;

// The messages after which the system's button has drawn itself anew, over the shield.
bool RepaintsButton(UINT message) {
    switch (message) {
        case WM_PAINT:
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE:
        case WM_SETTEXT:
        case WM_UPDATEUISTATE:
        case BM_SETSTATE:
        case BM_SETSTYLE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_KEYDOWN:
        case WM_KEYUP:
            return true;
    }
    return false;
}

}  // namespace

void BitBtn::ShowShield() {
    const int size = AtDpi(kShieldSize, Owner().Dpi());
    shield_ = static_cast<HICON>(
        LoadImageW(nullptr, MAKEINTRESOURCEW(kShieldIcon), IMAGE_ICON, size, size, LR_SHARED));
    if (shield_ && Handle()) InvalidateRect(Handle(), nullptr, TRUE);
}

LRESULT BitBtn::Message(UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = Button::Message(message, wParam, lParam);
    if (shield_ && RepaintsButton(message)) DrawShield();
    return result;
}

// Pressed, the button's face moves down and right by a pixel; the shield moves with it.
void BitBtn::DrawShield() const {
    RECT client;
    GetClientRect(Handle(), &client);
    const int pressed = (SendMessageW(Handle(), BM_GETSTATE, 0, 0) & BST_PUSHED) ? 1 : 0;
    const int size = AtDpi(kShieldSize, Owner().Dpi());
    HDC dc = GetDC(Handle());
    DrawIconEx(dc, client.right - AtDpi(kShieldMargin, Owner().Dpi()) - size + pressed,
               (client.bottom - size) / 2 + pressed, shield_, size, size, 0, nullptr, DI_NORMAL);
    ReleaseDC(Handle(), dc);
}

}  // namespace platform

/*
 * A single-line, right-to-left edit box that selects all its text when it gains the focus other
 * than by a click. Message tells the two apart with mouseDown_, which is set only while the
 * control handles a button press.
 */
#include "platform/Edit.h"

#include <vector>

namespace platform {

Control::WindowKind Edit::Kind() const {
    return {L"TEdit", L"EDIT", ES_AUTOHSCROLL | ES_RIGHT, WS_EX_CLIENTEDGE | kRightToLeftExStyle};
}

std::string Edit::Text() const {
    std::vector<char> text(GetWindowTextLengthA(Handle()) + 1);
    GetWindowTextA(Handle(), text.data(), static_cast<int>(text.size()));
    return text.data();
}

LRESULT Edit::Message(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN: {
            mouseDown_ = true;
            // The control takes the focus inside this call, so WM_SETFOCUS arrives while the flag
            // is still set and the clicked caret position is kept.
            const LRESULT result = Control::Message(message, wParam, lParam);
            mouseDown_ = false;
            return result;
        }
        case WM_SETFOCUS: {
            const LRESULT result = Control::Message(message, wParam, lParam);
            if (!mouseDown_) SendMessageW(Handle(), EM_SETSEL, 0, -1);
            return result;
        }
    }
    return Control::Message(message, wParam, lParam);
}

}  // namespace platform

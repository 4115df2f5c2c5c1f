#include "forms/Edit.h"

#include <oleacc.h>

#include <vector>

namespace platform {

Control::WindowKind Edit::Kind() const {
    return {L"TEdit", L"EDIT", ES_AUTOHSCROLL | ES_RIGHT, WS_EX_CLIENTEDGE | kRightToLeftExStyle};
}

// The text is the window's: asking for it makes the form's window if need be.
std::string Edit::Text() const {
    Owner().Handle();
    // One more than the length, for the terminating zero; an empty text still gets a buffer of
    // one.
    std::vector<char> text(GetWindowTextLengthA(Handle()) + 1);
    GetWindowTextA(Handle(), text.data(), static_cast<int>(text.size()));
    return text.data();
}

std::wstring Edit::AccessibleName() const {
    for (const Control* control : Owner().Controls())
        if (control->Id() == Layout().namedBy) return control->AccessibleName();
    return std::wstring();
}

long Edit::AccessibleRole() const { return ROLE_SYSTEM_TEXT; }

// What it holds: its window's text, which names the other controls.
bool Edit::AccessibleValue(std::wstring& value) const {
    value = Control::AccessibleName();
    return true;
}

LRESULT Edit::Message(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN: {
            mouseDown_ = true;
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

// The focus within the form: kept across showings, moved by Tab, and Enter and Escape given to
// the buttons they press.
#include "forms/Control.h"
#include "forms/Form.h"

namespace platform {

namespace {

// The high bit tells whether the key is down; the low bit is only its toggle state.
bool KeyIsDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

}  // namespace

void Form::FocusControl(Control& control) {
    // Stored before the test, so that RestoreFocus finds it at the next activation if the focus
    // cannot move now.
    activeControl_ = &control;
    if (window_ && GetActiveWindow() == window_ && IsWindowVisible(window_))
        SetFocus(control.Handle());
}

void Form::ControlFocused(Control& control) {
    activeControl_ = &control;
    ShowDefaultFrames(&control);
}

// A remembered control that is hidden, disabled or has no window gives way to the first usable tab
// stop in table order. With none, the form's own window takes the focus.
void Form::RestoreFocus() {
    Control* target = activeControl_;
    if (!target || !target->CanFocus()) {
        target = nullptr;
        for (Control* control : controls_) {
            if (control->IsTabStop() && control->CanFocus()) {
                target = control;
                break;
            }
        }
    }
    SetFocus(target ? target->Handle() : window_);
}

void Form::SelectNext(Control* current, bool forward) {
    std::vector<Control*> stops;
    for (Control* control : controls_) {
        if (control->IsTabStop() && control->CanFocus()) stops.push_back(control);
    }
    if (stops.empty()) return;
    const int count = static_cast<int>(stops.size());
    // Starts just outside the list, so that when current is null or no tab stop, forward leads to
    // the first stop and backward to the last.
    int index = forward ? -1 : count;
    for (int i = 0; i < count; ++i) {
        if (stops[i] == current) index = i;
    }
    // Adding count - 1 steps back without going negative. With 3 stops, forward from 2 gives 3 % 3
    // = 0, backward from 0 gives 2 % 3 = 2, and backward from the starting value 3 gives 5 % 3 =
    // 2.
    index = (index + (forward ? 1 : count - 1)) % count;
    SetFocus(stops[index]->Handle());
}

// The focused button shows the default frame; when no button has the focus, the default one.
void Form::ShowDefaultFrames(const Control* focused) {
    const bool buttonFocused = focused && focused->IsButton();
    for (Control* control : controls_) {
        if (!control->IsButton()) continue;
        const bool framed =
            buttonFocused ? control == focused : (control->Settings() & kDefaultButton) != 0;
        control->ShowAsDefault(framed);
    }
}

Control* Form::ControlOf(HWND window) const {
    for (Control* control : controls_) {
        if (control->Handle() == window) return control;
    }
    return nullptr;
}

Control* Form::ButtonWith(unsigned setting) const {
    for (Control* control : controls_) {
        // A hidden or disabled button is passed over, so the key may find a later one or none.
        if ((control->Settings() & setting) && control->CanFocus()) return control;
    }
    return nullptr;
}

bool Form::HandleDialogKey(HWND focusedWindow, UINT key) {
    Control* focused = ControlOf(focusedWindow);
    switch (key) {
        case VK_TAB:
            if (KeyIsDown(VK_CONTROL) || KeyIsDown(VK_MENU)) return false;
            SelectNext(focused, !KeyIsDown(VK_SHIFT));
            return true;
        case VK_RETURN:
            // Tested before the buttons: false leaves Enter to the control itself instead of
            // pressing the default button.
            if (focused && focused->WantsReturn()) return false;
            // A focused button comes before the default one, which matches the frame that
            // ShowDefaultFrames draws.
            if (focused && focused->IsButton()) {
                focused->Click();
                return true;
            }
            if (Control* button = ButtonWith(kDefaultButton)) {
                button->Click();
                return true;
            }
            return false;
        case VK_ESCAPE:
            if (focused && focused->WantsReturn()) return true;  // a memo ignores Escape
            if (Control* button = ButtonWith(kCancelButton)) {
                button->Click();
                return true;
            }
            return false;
    }
    return false;
}

}  // namespace platform

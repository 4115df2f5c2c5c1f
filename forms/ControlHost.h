#pragma once
#include <windows.h>

#include <vector>

#include "forms/Layout.h"

namespace platform {

class Control;

// What a control asks of the window that holds it. Form provides it; the controls know their
// form only through it, so that neither of the two builds on the other.
class ControlHost {
public:
    // From the control's constructor: its window follows, in the host's table order.
    virtual void Register(Control& control) = 0;
    // The host's window, made now if it is not yet.
    virtual HWND Handle() = 0;
    // The host's window if it is made, else null.
    virtual HWND ExistingHandle() const = 0;
    virtual const FormLayout& Layout() const = 0;
    virtual HFONT Font() const = 0;
    // A designed size or position as it is laid out at run time.
    virtual int Scaled(int designed) const = 0;
    // The pixels per inch the host's window is laid out for.
    virtual int Dpi() const = 0;
    // The controls whose windows are made, in table order.
    virtual const std::vector<Control*>& Controls() const = 0;
    // Gives the control the focus, or remembers it for when the host is next active.
    virtual void FocusControl(Control& control) = 0;
    // From the control, once it has the focus.
    virtual void ControlFocused(Control& control) = 0;
    // From the control, once its text has changed: it may name the host for a screen reader.
    virtual void ControlTextChanged(const Control& control) = 0;
    virtual void SetModalResult(int result) = 0;

protected:
    ~ControlHost() = default;
};

}  // namespace platform

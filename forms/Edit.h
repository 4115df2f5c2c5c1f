#pragma once
#include "forms/Control.h"

namespace platform {

// A one-line entry field (the system's edit under our class name), right to left. Its whole
// text is selected whenever it receives the focus other than by a mouse click.
class Edit : public Control {
public:
    using Control::Control;

    // The typed text in the system's ANSI code page, as paths are.
    std::string Text() const;

protected:
    WindowKind Kind() const override;
    LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool mouseDown_ = false;
};

}  // namespace platform

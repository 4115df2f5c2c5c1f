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
    // Named by the text of the label its row names, its prompt; an editable text whose value
    // is what it holds, as the system's entry field is.
    bool NamesItself() const override { return Layout().namedBy != 0; }
    std::wstring AccessibleName() const override;
    long AccessibleRole() const override;
    bool AccessibleValue(std::wstring& value) const override;

protected:
    WindowKind Kind() const override;
    LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool mouseDown_ = false;
};

}  // namespace platform

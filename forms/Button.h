#pragma once
#include "forms/Control.h"

namespace platform {

// A push button (the system's button under our class name). A click, Space on the focused
// button (the system's own handling) or Enter (the form's) sets its modal result on the form
// and runs OnClick. Its caption stays centred.
class Button : public Control {
public:
    using Control::Control;

    bool IsButton() const override { return true; }
    void ShowAsDefault(bool framed) override;

protected:
    WindowKind Kind() const override;
    virtual const wchar_t* ClassName() const { return L"TButton"; }

private:
    bool framed_ = false;
};

}  // namespace platform

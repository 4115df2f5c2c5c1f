#pragma once
#include "platform/Control.h"

namespace platform {

// A lowered frame: an etched groove, button shadow outside and button highlight one pixel
// inside. It draws only its lines, so the controls it surrounds are left alone.
class Bevel : public Control {
  public:
    using Control::Control;

  protected:
    WindowKind Kind() const override;
    LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    void Paint();
};

}  // namespace platform

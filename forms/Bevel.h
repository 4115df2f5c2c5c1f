#pragma once
#include "forms/Control.h"

namespace platform {

// A lowered frame: an etched groove, button shadow outside and button highlight one pixel
// inside. It draws only its lines, so the controls it surrounds are left alone.
class Bevel : public PaintedControl {
public:
    using PaintedControl::PaintedControl;

protected:
    WindowKind Kind() const override;
    void Paint() override;

private:
};

}  // namespace platform

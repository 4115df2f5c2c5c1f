#pragma once
#include "forms/Control.h"

namespace platform {

// A picture from the program's resources, shown unscaled from the control's top-left corner.
// With kTransparent the picture's bottom-left colour is not drawn, so what lies beneath shows:
// the form's colour and the images created before this one.
class Image : public PaintedControl {
public:
    using PaintedControl::PaintedControl;
    ~Image() override;

    void DrawPicture(HDC dc, POINT origin) const override;

protected:
    WindowKind Kind() const override;
    void Paint() override;
    void Created() override;

private:
    void DrawTransparent(HDC dc, int left, int top, int width, int height, HDC picture) const;

    HBITMAP picture_ = nullptr;
    SIZE size_ = {0, 0};
    COLORREF background_ = 0;
};

}  // namespace platform

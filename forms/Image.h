#pragma once
#include "forms/Control.h"

namespace platform {

// A picture of pen strokes in one colour, drawn at the form's scale from the control's top-left
// corner and cut off at its edges. With kTransparent only the strokes are drawn, so what lies
// beneath shows: the form's colour and the images created before this one.
class Image : public PaintedControl {
public:
    using PaintedControl::PaintedControl;
    ~Image() override;

    void DrawPicture(HDC dc, POINT origin) const override;
    void LayOut() override;
    // Named by the text of its row: the maker's name, which its picture shows.
    bool NamesItself() const override { return true; }
    std::wstring AccessibleName() const override;
    long AccessibleRole() const override;

protected:
    WindowKind Kind() const override;
    void Paint() override;
    void Created() override;

private:
    void DrawMask();

    HBITMAP mask_ = nullptr;
    SIZE size_ = {0, 0};
};

}  // namespace platform

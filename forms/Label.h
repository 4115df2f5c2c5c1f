#pragma once
#include "forms/Control.h"

namespace platform {

// A one-line text that the label paints itself, right to left and right-aligned, on its
// form's colour (opaque). With kAutoSize it sizes itself to its text whenever the text
// changes, keeping its right edge, but grows over no control before it in its form's table:
// a text too long for the room ends in "...". With kOwnFont it draws in the font of its row.
// With kPathText its text is a count, shown whole, then after a tab a path, shortened in its
// middle to the rest of the line.
class Label : public PaintedControl {
public:
    using PaintedControl::PaintedControl;
    ~Label() override;

    void SetCaption(std::string_view text) { SetText(text); }
    void LayOut() override;
    bool NamesItself() const override { return true; }
    long AccessibleRole() const override;

protected:
    WindowKind Kind() const override;
    void Paint() override;
    void Created() override;
    LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    HFONT LabelFont() const;
    COLORREF TextColor() const;
    void DrawPathLine(HDC dc, RECT room, const std::wstring& text) const;
    int LeftLimit(int top, int bottom) const;
    void SizeToText();
    void CreateOwnFont();
    void TellTextChanged();

    HFONT ownFont_ = nullptr;
    DWORD lastTold_ = 0;
    bool told_ = false;
};

}  // namespace platform

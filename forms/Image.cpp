#include "forms/Image.h"

#include <oleacc.h>

#include "forms/Font.h"
#include "forms/HighContrast.h"
#include "forms/StrokeMask.h"
#include "platform/Text1255.h"

namespace platform {

namespace {

// Destination where the source is 0, the brush where it is 1 (DSPDxax).
constexpr DWORD kBrushThroughMask = 0x00E20746;

}  // namespace

Image::~Image() {
    if (mask_) DeleteObject(mask_);
}

Control::WindowKind Image::Kind() const { return {L"TImage", nullptr, 0, 0}; }

void Image::Created() { DrawMask(); }

std::wstring Image::AccessibleName() const { return FromWindows1255(Layout().text); }

long Image::AccessibleRole() const { return ROLE_SYSTEM_GRAPHIC; }

void Image::LayOut() {
    Control::LayOut();
    DrawMask();
    InvalidateRect(Handle(), nullptr, TRUE);
}

// The strokes at the form's scale, as large as the control.
void Image::DrawMask() {
    if (mask_) DeleteObject(mask_);
    mask_ = nullptr;
    const Picture* picture = Layout().picture;
    if (!picture) return;
    RECT client;
    GetClientRect(Handle(), &client);
    size_ = {client.right, client.bottom};
    mask_ = StrokeMask(*picture->strokes, size_.cx, size_.cy, Owner().Dpi());
}

// A monochrome source goes through the text colour for 0 and the background colour for 1:
// black and white make it all zeros and all ones, which the raster operation needs.
void Image::DrawPicture(HDC dc, POINT origin) const {
    if (!mask_) return;
    const RECT bounds = Bounds();
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(memory, mask_);
    const Picture& picture = *Layout().picture;
    HBRUSH brush =
        CreateSolidBrush(ColorOf(HighContrastOn() ? picture.contrastColor : picture.color));
    HGDIOBJ previousBrush = SelectObject(dc, brush);
    const COLORREF text = SetTextColor(dc, RGB(0, 0, 0));
    const COLORREF back = SetBkColor(dc, RGB(255, 255, 255));
    BitBlt(dc, bounds.left - origin.x, bounds.top - origin.y, size_.cx, size_.cy, memory, 0, 0,
           kBrushThroughMask);
    SetTextColor(dc, text);
    SetBkColor(dc, back);
    SelectObject(dc, previousBrush);
    DeleteObject(brush);
    SelectObject(memory, previous);
    DeleteDC(memory);
}

// Paints the form's colour and then, in creation order, every image up to this one that
// overlaps it, so that the later lies above the earlier.
void Image::Paint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(Handle(), &paint);
    PaintFormBackground(dc);
    const RECT mine = Bounds();
    const POINT origin = {mine.left, mine.top};
    for (Control* control : Owner().Controls()) {
        RECT other = control->Bounds(), overlap;
        if (IntersectRect(&overlap, &mine, &other)) control->DrawPicture(dc, origin);
        if (control == this) break;
    }
    EndPaint(Handle(), &paint);
}

}  // namespace platform

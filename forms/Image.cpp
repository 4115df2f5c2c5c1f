#include "forms/Image.h"

#include <algorithm>
#include <string>

#include "forms/Application.h"

namespace platform {

Image::~Image() {
    if (picture_) DeleteObject(picture_);
}

Control::WindowKind Image::Kind() const { return {L"TImage", nullptr, 0, 0}; }

void Image::Created() {
    const std::string name = Layout().text;
    picture_ = static_cast<HBITMAP>(LoadImageW(App().Instance(),
                                               std::wstring(name.begin(), name.end()).c_str(),
                                               IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    if (!picture_) return;
    BITMAP info;
    GetObjectW(picture_, sizeof info, &info);
    size_ = {info.bmWidth, info.bmHeight};
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(memory, picture_);
    background_ = GetPixel(memory, 0, size_.cy - 1);
    SelectObject(memory, previous);
    DeleteDC(memory);
}

// Masked copy: the mask is white where the picture has its background colour, and there the
// destination is left as it was.
void Image::DrawTransparent(HDC dc, int left, int top, int width, int height, HDC picture) const {
    HDC maskDc = CreateCompatibleDC(dc);
    HBITMAP mask = CreateCompatibleBitmap(maskDc, width, height);  // a new DC is monochrome
    HGDIOBJ previousMask = SelectObject(maskDc, mask);
    const COLORREF pictureBackground = SetBkColor(picture, background_);
    BitBlt(maskDc, 0, 0, width, height, picture, 0, 0, SRCCOPY);
    SetBkColor(picture, pictureBackground);

    const COLORREF text = SetTextColor(dc, RGB(0, 0, 0));
    const COLORREF back = SetBkColor(dc, RGB(255, 255, 255));
    BitBlt(dc, left, top, width, height, picture, 0, 0, SRCINVERT);
    BitBlt(dc, left, top, width, height, maskDc, 0, 0, SRCAND);
    BitBlt(dc, left, top, width, height, picture, 0, 0, SRCINVERT);
    SetTextColor(dc, text);
    SetBkColor(dc, back);

    SelectObject(maskDc, previousMask);
    DeleteObject(mask);
    DeleteDC(maskDc);
}

void Image::DrawPicture(HDC dc, POINT origin) const {
    if (!picture_) return;
    const RECT bounds = Bounds();
    const int width = std::min<int>(size_.cx, bounds.right - bounds.left);
    const int height = std::min<int>(size_.cy, bounds.bottom - bounds.top);
    const int left = bounds.left - origin.x;
    const int top = bounds.top - origin.y;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(memory, picture_);
    if (Settings() & kTransparent) {
        DrawTransparent(dc, left, top, width, height, memory);
    } else {
        BitBlt(dc, left, top, width, height, memory, 0, 0, SRCCOPY);
    }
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

/*
 * Paints an etched frame as two one-pixel outlines, the second shifted up and left by one pixel,
 * in a window the system paints after the siblings beneath it.
 */
#include "forms/Bevel.h"

namespace platform {

namespace {

// The outline of a rectangle whose right and bottom coordinates are inclusive.
void Outline(HDC dc, int left, int top, int right, int bottom, COLORREF color) {
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ previous = SelectObject(dc, pen);
    const POINT points[] = {
        {left, bottom}, {left, top}, {right, top}, {right, bottom}, {left, bottom}};
    Polyline(dc, points, 5);
    SelectObject(dc, previous);
    DeleteObject(pen);
}

}  // namespace

Control::WindowKind Bevel::Kind() const { return {L"TBevel", nullptr, 0, WS_EX_TRANSPARENT}; }

void Bevel::Paint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(Handle(), &paint);
    RECT client;
    GetClientRect(Handle(), &client);
    const int width = client.right, height = client.bottom;
    Outline(dc, 1, 1, width - 1, height - 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    // Drawn last, so the shadow wins where the outlines cross. In a 100 by 50 client the highlight
    // spans 1,1 to 99,49, the shadow 0,0 to 98,48.
    Outline(dc, 0, 0, width - 2, height - 2, GetSysColor(COLOR_BTNSHADOW));
    EndPaint(Handle(), &paint);
}

}  // namespace platform

#include "forms/BoxFit.h"

#include <algorithm>

#include "forms/Dpi.h"

namespace platform {

namespace {

// Design lengths of the box's layout at 96 pixels per inch.
constexpr int kMargin = 11;
constexpr int kIconGap = 10;
constexpr int kButtonGap = 6;
constexpr int kButtonPadding = 8;  // each side of a caption wider than its button
constexpr int kNarrowestButton = 75;

// The character stays at the end of its line, so a broken path keeps its backslashes.
bool BreaksAfter(wchar_t c) { return c == L' ' || c == L'\\'; }

// The end of the first line of text[start, end) that fits width.
size_t LineEnd(const wchar_t* text, size_t start, size_t end, int width,
               FunctionRef<int(const wchar_t*, int)> measure) {
    // An empty paragraph ends here too, with nothing to measure.
    if (measure(text + start, static_cast<int>(end - start)) <= width) return end;
    // Starting one character in makes each call advance even when nothing fits; otherwise the
    // caller's loop would not end.
    size_t fits = start + 1;
    while (fits < end && measure(text + start, static_cast<int>(fits + 1 - start)) <= width) ++fits;
    // Walks back from the last fitting character to a break. With one unit per character and a
    // width of 10, C:\Data\file.txt fits up to 10, and the walk stops at 8, after the second
    // backslash.
    for (size_t at = fits; at > start + 1; --at)
        if (BreaksAfter(text[at - 1])) return at;
    return fits;
}

// A message box has at most four buttons (Abort, Retry, Ignore, Help).
constexpr int kMostButtons = 4;

struct BoxParts {
    HWND text = nullptr;
    HWND icon = nullptr;
    // Filled from the front in enumeration order, which need not be the order on screen.
    HWND buttons[kMostButtons] = {};
    int buttonCount = 0;
};

// Sorts one child into the BoxParts behind the pointer. The style bit is read because
// IsWindowVisible would also answer no for a shown part while the box itself is hidden. TRUE keeps
// the enumeration going.
BOOL CALLBACK NotePart(HWND child, LPARAM partsAddress) {
    auto& parts = *reinterpret_cast<BoxParts*>(partsAddress);
    wchar_t name[16] = {};
    GetClassNameW(child, name, 16);
    // The system may make every kind of button and hide those the box has not.
    const bool shown = (GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) != 0;
    if (!lstrcmpiW(name, L"Button")) {
        if (shown && parts.buttonCount < kMostButtons) parts.buttons[parts.buttonCount++] = child;
    } else if (shown && !lstrcmpiW(name, L"Static")) {
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        if ((style & SS_TYPEMASK) == SS_ICON) {
            parts.icon = child;
        } else if (GetWindowTextLengthW(child) > 0) {
            parts.text = child;
        }
    }
    return TRUE;
}

// The child's rectangle in the box's client coordinates, which SetWindowPos expects for a child.
// Both corners are mapped in one call.
RECT PlaceIn(HWND box, HWND child) {
    RECT place;
    GetWindowRect(child, &place);
    MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// The broken text, painted in place of the static's own; the static keeps its text as given.
// One box is up at a time.
std::wstring shownText;
WNDPROC staticProcedure = nullptr;

UINT DrawFlagsOf(HWND text) {
    const LONG style = GetWindowLongW(text, GWL_STYLE);
    // No word-break flag: lines end just where the text has a newline. DT_NOPREFIX keeps an
    // ampersand in a file name from turning into an underline.
    UINT flags = DT_NOPREFIX | DT_EXPANDTABS;
    if ((style & SS_TYPEMASK) == SS_RIGHT) flags |= DT_RIGHT;
    if ((style & SS_TYPEMASK) == SS_CENTER) flags |= DT_CENTER;
    if (GetWindowLongW(text, GWL_EXSTYLE) & WS_EX_RTLREADING) flags |= DT_RTLREADING;
    return flags;
}

LRESULT CALLBACK PaintBrokenText(HWND text, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return CallWindowProcW(staticProcedure, text, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(text, &paint);
    RECT client;
    GetClientRect(text, &client);
    // The parent is asked for the brush as a system static would ask, which also lets it set
    // colours in the device context before the text is drawn.
    auto brush = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(text), WM_CTLCOLORSTATIC,
                                                       reinterpret_cast<WPARAM>(dc),
                                                       reinterpret_cast<LPARAM>(text)));
    FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(text, WM_GETFONT, 0, 0)));
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, shownText.c_str(), static_cast<int>(shownText.size()), &client,
              DrawFlagsOf(text));
    SelectObject(dc, previous);
    EndPaint(text, &paint);
    return 0;
}

// The buffer has room for the terminator; the resize cuts it to the count actually copied, which
// is zero for an empty caption.
std::wstring TextOf(HWND window) {
    std::wstring text(GetWindowTextLengthW(window) + 1, L'\0');
    text.resize(GetWindowTextW(window, &text[0], static_cast<int>(text.size())));
    return text;
}

// The text's size in the font, its lines as they are broken.
SIZE TextSize(HDC dc, const std::wstring& text, int width) {
    RECT needed = {0, 0, width, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed,
              DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | DT_RTLREADING);
    return {Width(needed), Height(needed)};
}

}  // namespace

std::wstring BrokenToWidth(const std::wstring& text, int width,
                           FunctionRef<int(const wchar_t* text, int length)> measure) {
    std::wstring broken;
    size_t start = 0;
    for (;;) {
        // Without a further newline find gives npos, the largest value, so min picks the end of
        // the text.
        const size_t paragraphEnd = std::min(text.find(L'\n', start), text.size());
        size_t lineStart = start;
        // Runs at least once, so an empty paragraph still counts as a line and blank lines
        // survive.
        do {
            const size_t lineEnd = LineEnd(text.c_str(), lineStart, paragraphEnd, width, measure);
            if (lineStart != start) broken += L'\n';
            broken.append(text, lineStart, lineEnd - lineStart);
            lineStart = lineEnd;
        } while (lineStart < paragraphEnd);
        if (paragraphEnd >= text.size()) return broken;
        broken += L'\n';
        start = paragraphEnd + 1;
    }
}

std::wstring WithListCut(const std::wstring& text, const ShortenedList& list, size_t kept) {
    if (kept >= list.lines) return text;
    // The first line left out gives its place to the count of them; the others go.
    const size_t firstLeftOut = list.firstLine + kept, end = list.firstLine + list.lines;
    auto shown = [&](size_t line) { return line <= firstLeftOut || line >= end; };
    std::wstring cut;
    for (size_t line = 0, start = 0;; ++line) {
        const size_t lineEnd = std::min(text.find(L'\n', start), text.size());
        if (line == firstLeftOut) {
            wchar_t more[128];
            wsprintfW(more, list.moreFormat.c_str(), static_cast<unsigned>(list.lines - kept));
            cut += more;
        } else if (shown(line)) {
            cut.append(text, start, lineEnd - start);
        }
        if (lineEnd >= text.size()) return cut;
        if (shown(line + 1)) cut += L'\n';
        start = lineEnd + 1;
    }
}

void FitBoxToItsFont(HWND box, HFONT font, const ShortenedList* list) {
    BoxParts parts;
    EnumChildWindows(box, NotePart, reinterpret_cast<LPARAM>(&parts));
    if (!parts.text || !parts.buttonCount) return;
    const int dpi = WindowDpi(box);
    auto scaled = [dpi](int designed) { return AtDpi(designed, dpi); };

    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT work = monitor.rcWork;
    const int widest = Width(work) * 2 / 3;

    const RECT textPlace = PlaceIn(box, parts.text);
    const RECT iconPlace = parts.icon ? PlaceIn(box, parts.icon) : RECT{0, 0, 0, 0};
    RECT frame;
    GetWindowRect(box, &frame);
    RECT client;
    GetClientRect(box, &client);
    const int frameWidth = Width(frame) - client.right;
    const int frameHeight = Height(frame) - client.bottom;
    const int iconWidth = parts.icon ? Width(iconPlace) + scaled(kIconGap) : 0;
    const int textWidest = widest - frameWidth - 2 * scaled(kMargin) - iconWidth;

    HDC dc = GetDC(box);
    HGDIOBJ previous = SelectObject(dc, font);
    // The buttons all as wide as the widest caption needs, or where a row of them would be
    // wider than the box may be (a large font), each as its own caption needs.
    const int count = parts.buttonCount;
    int widths[kMostButtons] = {};
    int buttonWidth = 0, buttonHeight = 0;
    for (int i = 0; i < count; ++i) {
        const RECT place = PlaceIn(box, parts.buttons[i]);
        const std::wstring caption = TextOf(parts.buttons[i]);
        SIZE size = {0, 0};
        GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
        widths[i] = std::max<int>(size.cx + 2 * scaled(kButtonPadding), scaled(kNarrowestButton));
        buttonWidth = std::max<int>({buttonWidth, Width(place), widths[i]});
        buttonHeight = std::max<int>(buttonHeight, Height(place));
    }
    const int gap = scaled(kButtonGap);
    int rowWidth = count * buttonWidth + (count - 1) * gap;
    const bool ownWidths = rowWidth > widest - frameWidth - 2 * scaled(kMargin);
    if (ownWidths) {
        rowWidth = (count - 1) * gap;
        for (int i = 0; i < count; ++i) rowWidth += widths[i];
    } else {
        for (int i = 0; i < count; ++i) widths[i] = buttonWidth;
    }
    // The text as tall as the work area lets it be, the list cut short where it must.
    const int tallest = Height(work) - frameHeight - 3 * scaled(kMargin) - buttonHeight;
    const std::wstring given = TextOf(parts.text);
    std::wstring shown, text;
    SIZE needed = {0, 0};
    for (size_t kept = list ? list->lines : 0;; --kept) {
        shown = list ? WithListCut(given, *list, kept) : given;
        text = BrokenToWidth(shown, textWidest, [dc](const wchar_t* piece, int length) {
            SIZE size = {0, 0};
            GetTextExtentPoint32W(dc, piece, length, &size);
            return size.cx;
        });
        needed = TextSize(dc, text, textWidest);
        if (needed.cy <= tallest || kept == 0) break;
    }
    SelectObject(dc, previous);
    ReleaseDC(box, dc);
    if (shown != given) SetWindowTextW(parts.text, shown.c_str());

    int lefts[kMostButtons] = {};
    const int margin = scaled(kMargin);
    const int contentWidth = std::max<int>(iconWidth + needed.cx, rowWidth);
    const int contentHeight = std::max<int>(needed.cy, parts.icon ? Height(iconPlace) : 0);
    const int width = contentWidth + 2 * margin;
    const int height = contentHeight + buttonHeight + 3 * margin;

    // The icon keeps the side the system gave it: the right in a right-to-left box.
    const bool iconRight = parts.icon && iconPlace.left > textPlace.left;
    const int textLeft = margin + (iconRight ? contentWidth - iconWidth - needed.cx : iconWidth);
    SetWindowPos(parts.text, nullptr, textLeft, margin, needed.cx, needed.cy, SWP_NOZORDER);
    shownText = text;
    staticProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(parts.text, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PaintBrokenText)));
    if (parts.icon) {
        const int iconLeft = iconRight ? width - margin - Width(iconPlace) : margin;
        SetWindowPos(parts.icon, nullptr, iconLeft, margin, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    }
    // In the order the system placed them, left to right: each goes after the others that lay
    // left of it.
    const int top = contentHeight + 2 * margin;
    for (int i = 0; i < count; ++i) {
        lefts[i] = (width - rowWidth) / 2;
        for (int j = 0; j < count; ++j)
            if (PlaceIn(box, parts.buttons[j]).left < PlaceIn(box, parts.buttons[i]).left)
                lefts[i] += widths[j] + gap;
    }
    for (int i = 0; i < count; ++i)
        SetWindowPos(parts.buttons[i], nullptr, lefts[i], top, widths[i], buttonHeight,
                     SWP_NOZORDER);
    const int outerWidth = width + frameWidth, outerHeight = height + frameHeight;
    SetWindowPos(box, nullptr, work.left + (Width(work) - outerWidth) / 2,
                 work.top + std::max(0, (Height(work) - outerHeight) / 2), outerWidth, outerHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace platform

#pragma once

// The data a window's layout table gives: the window itself and each control, in the order the
// controls are created (which is also their drawing and Tab order).

namespace platform {

enum class ControlKind { Label, Image, BitBtn, Button, Edit, Memo, Bevel };

// Where a form goes the first time it is shown.
enum class FormPosition { DesktopCenter, ScreenCenter };

// Per-control settings, combined as bits.
enum ControlSetting : unsigned {
    kNoSettings = 0,
    kDefaultButton = 1 << 0,  // Enter presses it unless the focus is on another button
    kCancelButton = 1 << 1,   // Escape presses it
    kTabStop = 1 << 2,
    kTransparent = 1 << 3,   // image: the picture's bottom-left colour is not drawn
    kAutoSize = 1 << 4,      // label: sizes itself to its text
    kOwnFont = 1 << 5,       // label: uses the font of its row rather than the form's
    kPathText = 1 << 6,      // label: a count, then after a tab a path, shortened in its middle
    kOftenChanged = 1 << 7,  // label: changes many times a second; a reader hears of few
};

struct Bounds {
    int left;
    int top;
    int width;
    int height;
};

// A colour as an RGB value, or the system colour index with kSystemColor set.
constexpr unsigned long kSystemColor = 0xFF000000ul;
constexpr unsigned long kWindowTextColor = kSystemColor | 8;   // COLOR_WINDOWTEXT
constexpr unsigned long kHighlightColor = kSystemColor | 13;   // COLOR_HIGHLIGHT
constexpr unsigned long kButtonTextColor = kSystemColor | 18;  // COLOR_BTNTEXT
constexpr unsigned long kBlack = 0x000000ul;
constexpr unsigned long kWhite = 0xFFFFFFul;

// A point of a pen stroke, in eighths of a pixel at 96 pixels per inch; {-1, -1} ends one
// stroke and begins the next.
struct StrokePoint {
    short x;
    short y;
};

// A drawing made with a round pen: every pixel within the pen's radius of a stroke.
struct PenStrokes {
    const StrokePoint* points;
    int count;
    double penRadius;  // pixels at 96 pixels per inch
};

// An image control's picture: the strokes in one colour on nothing (transparent), and the
// system colour they take while high contrast is on.
struct Picture {
    const PenStrokes* strokes;
    unsigned long color;
    unsigned long contrastColor;
};

struct FontLayout {
    const wchar_t* face;
    int height;  // 0: 8 points at the screen's resolution
    unsigned long color;
};

struct ControlLayout {
    int id;
    ControlKind kind;
    Bounds bounds;
    const char* text;  // Windows-1255
    unsigned settings;
    int modalResult;
    FontLayout font;                   // used with kOwnFont
    const Picture* picture = nullptr;  // an image's
    int namedBy = 0;                   // the label whose text names it for a screen reader
};

struct FormLayout {
    const wchar_t* className;
    const char* caption;  // Windows-1255
    int clientWidth;
    int clientHeight;
    FormPosition position;
    FontLayout font;
    bool scaleToFont;  // rescale the layout when the font's text height is not the designed 13
    const ControlLayout* controls;
    int controlCount;
    int namedBy = 0;  // the control whose text names it for a screen reader (0: its caption)
};

}  // namespace platform

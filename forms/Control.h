#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "forms/ControlHost.h"
#include "forms/Layout.h"

namespace platform {

// A control: a real child window of its form (its host) with the identifier, position and
// settings of its row in the form's layout table. Its window is made when the form makes its
// controls' windows.
class Control {
public:
    // Registers the control with its form; the window follows in the form's table order.
    Control(ControlHost& owner, int id);
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    void Create(const ControlLayout& layout);
    // Places the control and gives it its font anew, for its form's new DPI.
    virtual void LayOut();

    int Id() const { return id_; }
    HWND Handle() const { return window_; }
    ControlHost& Owner() const { return owner_; }
    unsigned Settings() const { return layout_ ? layout_->settings : 0; }
    // The control's rectangle in its form's client area.
    RECT Bounds() const;

    bool IsTabStop() const { return (Settings() & kTabStop) != 0; }
    bool CanFocus() const;
    void SetFocus();

    // The caption or content, Windows-1255.
    void SetText(std::string_view text);
    void SetWideText(const std::wstring& text);
    // Repaints the control alone at once, without waiting for the message loop.
    void Repaint();

    // Button behaviour: Enter and clicks; the form frames the button that Enter would press.
    virtual bool IsButton() const { return false; }
    virtual void ShowAsDefault(bool) {}
    virtual void Click();
    std::function<void()> OnClick;

    // Draws the control's picture into dc, whose origin is at origin in form coordinates, for
    // a transparent image above it. Only images have one.
    virtual void DrawPicture(HDC, POINT) const {}

    // What a screen reader is told where the system's own object would not do: the controls
    // this layer paints itself, and an entry field named by its prompt, give their name as it
    // is now, their role (0: the system's) and a value where they hold one (false: none of
    // their own); the others are the system's objects as they are.
    virtual bool NamesItself() const { return false; }
    virtual std::wstring AccessibleName() const;
    virtual long AccessibleRole() const { return 0; }
    virtual bool AccessibleValue(std::wstring&) const { return false; }

    // True for a control that takes Enter itself and ignores Escape.
    virtual bool WantsReturn() const { return false; }
    // The brush for an edit control's background, after setting the colours in dc; null for
    // the system's.
    virtual HBRUSH ColorFor(HDC) { return nullptr; }

protected:
    struct WindowKind {
        const wchar_t* className;
        const wchar_t* systemClass;  // superclassed system class, or null for our own
        DWORD style;
        DWORD exStyle;
    };
    virtual WindowKind Kind() const = 0;
    virtual void Created() {}
    virtual LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);
    const ControlLayout& Layout() const { return *layout_; }
    HFONT Font() const;
    // Fills the control with its form's button-face colour.
    void PaintFormBackground(HDC dc) const;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static WNDPROC RegisterClassOf(const WindowKind& kind);

    ControlHost& owner_;
    int id_;
    const ControlLayout* layout_ = nullptr;
    HWND window_ = nullptr;
    WNDPROC baseProc_ = nullptr;
    std::wstring text_;
};

// A control of our own class that paints all of itself, background included.
class PaintedControl : public Control {
public:
    using Control::Control;

protected:
    virtual void Paint() = 0;
    LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// Paints what of the window is to be painted (RedrawWindow's flags) at once and has it put on
// screen, without waiting for the message loop.
void RedrawNow(HWND window, UINT flags);

// Right to left reading and alignment for these Hebrew windows; positions are never mirrored.
constexpr DWORD kRightToLeftExStyle = WS_EX_RTLREADING | WS_EX_RIGHT | WS_EX_LEFTSCROLLBAR;

}  // namespace platform

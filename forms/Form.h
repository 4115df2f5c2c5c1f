#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "forms/ControlHost.h"
#include "forms/Layout.h"

namespace platform {

class Control;

// A top-level window with a dialog border and an exact client size, laid out from its table.
// Its window, owned by the application window, and its controls' windows are made when first
// needed: when it is shown or its handle is asked for. It is shown and hidden without being
// destroyed, can be shown modally, and gives the focus back to the control that last had it.
// Right-to-left reading is always on: every text of these windows is Hebrew.
class Form : public ControlHost {
public:
    explicit Form(const FormLayout& layout);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Destroys the window and its controls' windows while the controls still exist.
    void DestroyHandle();

    // The window, made now if it is not yet.
    HWND Handle() override;
    // The window if it is made, else null; asking does not make it.
    HWND ExistingHandle() const override { return window_; }
    const FormLayout& Layout() const override { return layout_; }
    HFONT Font() const override { return font_; }
    // A designed size or position as it is laid out at run time.
    int Scaled(int designed) const override;
    int Dpi() const override { return dpi_; }

    // Makes the window visible and active, centred the first time.
    void Show();
    void Hide();
    void BringToFront();
    // Closes the window: ends a modal showing with result 2; otherwise runs OnClose and hides
    // it, and closing the main form ends the program.
    void Close();
    // Shows the window modally until a modal result is set; returns it.
    int ShowModal();
    void SetModalResult(int result) override { modalResult_ = result; }
    bool IsModal() const { return modal_; }
    // Repaints the window and its controls at once, without waiting for the message loop.
    void Repaint();
    // Has the window, its frame and its controls repainted when the message loop next can.
    void RepaintAll();

    // Gives the control the focus, or remembers it for when the form is next active.
    void FocusControl(Control& control) override;

    std::function<void()> OnShow;
    std::function<void()> OnClose;

    // For the controls.
    void Register(Control& control) override;
    void ControlFocused(Control& control) override;
    void ControlTextChanged(const Control& control) override;
    const std::vector<Control*>& Controls() const override { return controls_; }
    // Tab, Enter and Escape; true when the key was used.
    bool HandleDialogKey(HWND focused, UINT key);

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam);
    void CreateHandle();
    void RegisterWindowClass() const;
    void CreateFont();
    void DpiChanged(int dpi, const RECT& suggested);
    void CreateControls();
    void PlaceAtFirstShow();
    void RestoreFocus();
    void SelectNext(Control* current, bool forward);
    void ShowDefaultFrames(const Control* focused);
    Control* ControlOf(HWND window) const;
    Control* ButtonWith(unsigned setting) const;
    std::wstring AccessibleName() const;
    void Closed();

    const FormLayout& layout_;
    HWND window_ = nullptr;
    HFONT font_ = nullptr;
    int textHeight_ = 13;
    // The scale of a form that scales to its font: its text height or its width, as designed.
    int scaleNumerator_ = 13;
    int scaleDenominator_ = 13;
    int dpi_ = 96;
    std::vector<Control*> registered_;
    std::vector<Control*> controls_;  // in table order
    Control* activeControl_ = nullptr;
    bool creating_ = false;
    bool placed_ = false;
    bool modal_ = false;
    int modalResult_ = 0;
};

}  // namespace platform

// Showing and hiding the form, modally or not, and repainting it at once.
#include "forms/Application.h"
#include "forms/Control.h"
#include "forms/Form.h"

namespace platform {

namespace {

// Not 0, since 0 keeps ShowModal's loop running.
constexpr int kCancelResult = 2;

// A window larger than the room starts at its edge, so that its top left stays in view: 400 in
// 1024 gives 312, but 900 in 800 gives 0, not -50.
int CentredOrigin(int available, int size) {
    const int origin = (available - size) / 2;
    return origin < 0 ? 0 : origin;
}

}  // namespace

// Done once, so a form shown again stays where the user moved it.
void Form::PlaceAtFirstShow() {
    if (placed_) return;
    placed_ = true;
    RECT frame;
    GetWindowRect(window_, &frame);
    const bool desktop = layout_.position == FormPosition::DesktopCenter;
    // The desktop spans every monitor and may begin left of or above the main one.
    const int left = desktop ? GetSystemMetrics(SM_XVIRTUALSCREEN) : 0;
    const int top = desktop ? GetSystemMetrics(SM_YVIRTUALSCREEN) : 0;
    const int width = GetSystemMetrics(desktop ? SM_CXVIRTUALSCREEN : SM_CXSCREEN);
    const int height = GetSystemMetrics(desktop ? SM_CYVIRTUALSCREEN : SM_CYSCREEN);
    SetWindowPos(window_, nullptr, left + CentredOrigin(width, frame.right - frame.left),
                 top + CentredOrigin(height, frame.bottom - frame.top), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::Show() {
    if (!Handle()) return;
    PlaceAtFirstShow();
    // Runs only when the form goes from hidden to shown, and before it appears, so that what the
    // handler changes is there from the start.
    if (!IsWindowVisible(window_) && OnShow) App().RunHandler(OnShow);
    ShowWindow(window_, SW_SHOWNORMAL);
    BringToFront();
}

void Form::BringToFront() {
    SetWindowPos(window_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetActiveWindow(window_);
}

void Form::Hide() {
    if (!window_) return;
    // Asked before hiding, because hiding the active window makes the system activate another.
    const bool wasActive = GetActiveWindow() == window_;
    ShowWindow(window_, SW_HIDE);
    if (wasActive) App().ActivateTopForm();
}

// A window not made yet has nothing on screen to repaint.
void Form::Repaint() {
    if (!window_) return;
    RedrawNow(window_, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW);
}

void Form::RepaintAll() {
    RedrawWindow(window_, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void Form::Closed() {
    if (OnClose) App().RunHandler(OnClose);
}

void Form::Close() {
    // A modal form only gets its result here; ShowModal's loop then ends, and it runs OnClose and
    // hides the window itself.
    if (modal_) {
        modalResult_ = kCancelResult;
        return;
    }
    Closed();
    if (App().MainForm() == this) {
        App().Terminate();
    } else {
        Hide();
    }
}

int Form::ShowModal() {
    const HWND previouslyActive = GetActiveWindow();
    const std::vector<HWND> disabled = App().DisableFormsExcept(this);
    modal_ = true;
    // A result left from an earlier showing would end the loop at once.
    modalResult_ = 0;
    Show();
    // Without a window nobody could close the form, and the loop would not end.
    if (!window_) modalResult_ = kCancelResult;
    while (modalResult_ == 0) {
        if (!App().ProcessMessage()) {
            PostQuitMessage(0);  // leave it for the outer loop too
            modalResult_ = kCancelResult;
        }
    }
    // Still modal here, so a Close() from the handler only sets the result and does not run
    // OnClose again.
    Closed();
    // Before the window is hidden: with the other forms still disabled, the system could activate
    // another program's window.
    Application::EnableWindows(disabled);
    modal_ = false;
    ShowWindow(window_, SW_HIDE);
    if (previouslyActive && previouslyActive != window_ && IsWindowVisible(previouslyActive) &&
        IsWindowEnabled(previouslyActive)) {
        SetActiveWindow(previouslyActive);
    } else {
        App().ActivateTopForm();
    }
    return modalResult_;
}

}  // namespace platform

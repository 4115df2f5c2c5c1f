#include "forms/Application.h"

#include <algorithm>

#include "forms/Dpi.h"
#include "forms/ErrorBox.h"
#include "forms/Form.h"
#include "platform/SystemDllsOnDemand.h"

namespace platform {

namespace {

const wchar_t kApplicationClass[] = L"TApplication";
const wchar_t kIconName[] = L"MAINICON";
// Posted to the application window when it turns active, to hand activation on.
constexpr UINT kActivateLastForm = WM_APP + 1;

std::wstring ProgramFile() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

bool IsDialogKey(const MSG& message) {
    if (message.message != WM_KEYDOWN) return false;
    return message.wParam == VK_TAB || message.wParam == VK_RETURN || message.wParam == VK_ESCAPE;
}

bool IsKeyDown(UINT message) { return message == WM_KEYDOWN || message == WM_SYSKEYDOWN; }
bool IsKeyUp(UINT message) { return message == WM_KEYUP || message == WM_SYSKEYUP; }
bool IsRepeat(const MSG& message) { return (message.lParam & (1 << 30)) != 0; }

// Alt+F4, or a press on a close box.
bool IsCloseRequest(const MSG& message) {
    if (message.message == WM_SYSKEYDOWN) return message.wParam == VK_F4;
    return message.message == WM_NCLBUTTONDOWN && message.wParam == HTCLOSE;
}

bool IsCloseCommand(const MSG& message) { return (message.wParam & 0xFFF0) == SC_CLOSE; }

}  // namespace

Application& App() {
    static Application application;
    return application;
}

void Application::Initialize() {
    instance_ = GetModuleHandleW(nullptr);
    title_ = ProgramTitle(ProgramFile());
    CreateApplicationWindow();
}

void Application::CreateApplicationWindow() {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance_;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kApplicationClass;
    RegisterClassExW(&windowClass);

    // A zero-sized popup in the middle of the screen: it shows nothing but its task-bar button.
    const DWORD style = WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX;
    window_ = CreateWindowExW(0, kApplicationClass, title_.c_str(), style,
                              GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2,
                              0, 0, nullptr, nullptr, instance_, nullptr);
}

// Only the task-bar button shows the icon, and it comes with the application window: loading
// and handing it over waits until the main window is on screen. The large and the small icon
// are each the image of their own size at the screen's scale, not one stretched to both.
void Application::SetIcon() {
    const int dpi = SystemDpi();
    for (const auto& [kind, metric] : {std::pair{ICON_BIG, SM_CXICON}, {ICON_SMALL, SM_CXSMICON}}) {
        const int size = MetricForDpi(metric, dpi);
        // Not shared: a shared icon is the one size first loaded. It lives as long as the program.
        HANDLE icon = LoadImageW(instance_, kIconName, IMAGE_ICON, size, size, 0);
        SendMessageW(window_, WM_SETICON, kind, reinterpret_cast<LPARAM>(icon));
    }
}

// Only the main form's window is made at once; the others wait until they are first needed.
void Application::AddForm(std::unique_ptr<Form> form) {
    Form& created = *form;
    forms_.push_back(std::move(form));
    if (&created == MainForm()) created.Handle();
}

void Application::Run() {
    if (Form* main = MainForm()) {
        main->Show();
        SetIcon();
        ShowApplicationWindow();
        // For the launch, which the user starts from the main window; not needed to show it.
        comInitialized_ = SUCCEEDED(CallCoInitialize());
        while (ProcessMessage()) {
        }
    }
    DestroyForms();
    if (window_) DestroyWindow(window_);
    if (comInitialized_) CallCoUninitialize();
}

void Application::ShowApplicationWindow() { ShowWindow(window_, SW_SHOWNOACTIVATE); }

// The controls are members of the forms: every window goes before any form object, so that no
// message of a window's last moments reaches a control that is gone.
void Application::DestroyForms() {
    for (auto form = forms_.rbegin(); form != forms_.rend(); ++form) (*form)->DestroyHandle();
    lastActive_ = nullptr;
    while (!forms_.empty()) forms_.pop_back();
}

void Application::Terminate() {
    if (terminated_) return;
    terminated_ = true;
    PostQuitMessage(0);
}

bool Application::ProcessMessage() {
    MSG message;
    if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
        terminated_ = true;
        return false;
    }
    if (!SwallowHeldKey(message) && !PreTranslateKey(message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

// The input of the busy time goes now: it would be thrown away before the next window anyway,
// and a close asked for among it is to stop the update.
bool Application::Ending() {
    MSG message;
    while (TakeMessage(message, WM_CLOSE, WM_CLOSE)) DispatchMessageW(&message);
    // The task bar's and a window manager's close, posted as a command.
    while (TakeMessage(message, WM_SYSCOMMAND, WM_SYSCOMMAND))
        if (IsCloseCommand(message)) DispatchMessageW(&message);
    DropPendingInput();
    return terminated_ || sessionEnding_;
}

void Application::DropPendingInput() {
    std::vector<HWND> closing;
    MSG message;
    auto noteClose = [&] {
        if (IsCloseRequest(message)) closing.push_back(GetAncestor(message.hwnd, GA_ROOT));
    };
    while (TakeMessage(message, WM_KEYFIRST, WM_KEYLAST)) {
        noteClose();
        const auto held = std::find(heldKeys_.begin(), heldKeys_.end(), message.wParam);
        if (IsKeyDown(message.message) && held == heldKeys_.end())
            heldKeys_.push_back(message.wParam);
        if (IsKeyUp(message.message) && held != heldKeys_.end()) heldKeys_.erase(held);
    }
    while (TakeMessage(message, WM_MOUSEFIRST, WM_MOUSELAST)) {
    }
    while (TakeMessage(message, WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK)) noteClose();
    for (HWND window : closing) SendMessageW(window, WM_CLOSE, 0, 0);
}

// A quit comes whatever the range asks for: it is noted and left for the loop it is meant for.
bool Application::TakeMessage(MSG& message, UINT first, UINT last) {
    if (!PeekMessageW(&message, nullptr, first, last, PM_REMOVE)) return false;
    if (message.message != WM_QUIT) return true;
    terminated_ = true;
    PostQuitMessage(static_cast<int>(message.wParam));
    return false;
}

// The repeats of a key held down since the busy time are not taken; a new press is.
bool Application::SwallowHeldKey(const MSG& message) {
    if (!IsKeyDown(message.message) && !IsKeyUp(message.message)) return false;
    const auto held = std::find(heldKeys_.begin(), heldKeys_.end(), message.wParam);
    if (held == heldKeys_.end()) return false;
    if (IsKeyDown(message.message) && IsRepeat(message)) return true;
    heldKeys_.erase(held);
    return false;
}

// Tab, Enter and Escape go to the form of the focused window before the control sees them.
bool Application::PreTranslateKey(const MSG& message) const {
    if (!IsDialogKey(message)) return false;
    Form* form = FormOf(GetAncestor(message.hwnd, GA_ROOT));
    return form && form->HandleDialogKey(message.hwnd, static_cast<UINT>(message.wParam));
}

Form* Application::FormOf(HWND window) const {
    for (const auto& form : forms_) {
        if (form->ExistingHandle() == window) return form.get();
    }
    return nullptr;
}

std::vector<HWND> Application::DisableFormsExcept(const Form* keep) const {
    std::vector<HWND> disabled;
    for (const auto& form : forms_) {
        const HWND window = form->ExistingHandle();
        if (form.get() == keep || !IsWindowVisible(window) || !IsWindowEnabled(window)) continue;
        EnableWindow(window, FALSE);
        disabled.push_back(window);
    }
    return disabled;
}

void Application::EnableWindows(const std::vector<HWND>& windows) {
    for (HWND window : windows) EnableWindow(window, TRUE);
}

void Application::ActivateTopForm() const {
    for (const auto& form : forms_) {
        if (form->IsModal() && IsWindowVisible(form->ExistingHandle())) {
            SetActiveWindow(form->ExistingHandle());
            return;
        }
    }
    Form* main = MainForm();
    if (main && IsWindowVisible(main->ExistingHandle()) &&
        IsWindowEnabled(main->ExistingHandle())) {
        SetActiveWindow(main->ExistingHandle());
    }
}

void Application::ActivateLastForm() const {
    if (GetActiveWindow() != window_) return;
    for (const auto& form : forms_) {
        if (form->IsModal() && IsWindowVisible(form->ExistingHandle())) {
            SetActiveWindow(form->ExistingHandle());
            return;
        }
    }
    if (lastActive_ && IsWindowVisible(lastActive_->ExistingHandle()) &&
        IsWindowEnabled(lastActive_->ExistingHandle())) {
        SetActiveWindow(lastActive_->ExistingHandle());
        return;
    }
    ActivateTopForm();
}

// Another program may still refuse the end, or the user cancel it: until the end itself,
// nothing changes. The end comes to each window; the first one acts on it.
LRESULT Application::SessionMessage(UINT message, WPARAM wParam) {
    if (message == WM_QUERYENDSESSION) return TRUE;
    if (!wParam || sessionEnding_) return 0;
    sessionEnding_ = true;
    if (sessionEndHandler_) sessionEndHandler_();
    Terminate();
    return 0;
}

// The keys of the busy time are not meant for the box; a close asked for among them is
// answered instead of it.
void Application::ShowException(const std::exception& error) {
    DropPendingInput();
    if (terminated_ || sessionEnding_) return;
    ShowBox([&](HWND owner) {
        ShowErrorBox(owner, error.what(), title_);
        return IDOK;
    });
}

int Application::ShowBox(FunctionRef<int(HWND owner)> box) {
    const HWND active = GetActiveWindow();
    const std::vector<HWND> disabled = DisableFormsExcept(nullptr);
    const int result = box(window_);
    EnableWindows(disabled);
    if (active && IsWindowVisible(active) && IsWindowEnabled(active)) {
        SetActiveWindow(active);
    } else {
        ActivateTopForm();
    }
    return result;
}

LRESULT CALLBACK Application::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
            // Closing the task-bar button closes the main form.
            if (Form* main = App().MainForm()) main->Close();
            return 0;
        case WM_ACTIVATE:
            // The task bar or Alt+Tab activates this window; the user means the form.
            if (LOWORD(wParam) != WA_INACTIVE) PostMessageW(window, kActivateLastForm, 0, 0);
            break;
        case kActivateLastForm:
            App().ActivateLastForm();
            return 0;
        case WM_QUERYENDSESSION:
        case WM_ENDSESSION:
            return App().SessionMessage(message, wParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace platform

/*
 * Runs the life of the program's user interface. Initialize must come first, since forms are
 * created with the application window as their owner; Run then shows the first form, pumps
 * messages until WM_QUIT and takes everything down in reverse. Dialog keys are offered to the form
 * that holds the focus before normal dispatch. Message boxes go through ShowBox, which disables
 * the forms, runs the box and restores both their state and the active window.
 */
#include "platform/Application.h"

#include <objbase.h>

#include "platform/ErrorBox.h"
#include "platform/Form.h"

namespace platform {

namespace {

const wchar_t kApplicationClass[] = L"TApplication";
const wchar_t kIconName[] = L"MAINICON";

std::wstring ProgramFile() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

bool IsDialogKey(const MSG& message) {
    if (message.message != WM_KEYDOWN) return false;
    return message.wParam == VK_TAB || message.wParam == VK_RETURN || message.wParam == VK_ESCAPE;
}

}  // namespace

Application& App() {
    static Application application;
    return application;
}

void Application::Initialize() {
    // S_FALSE, for COM already initialised on this thread, counts as success too and needs its own
    // CoUninitialize, which Run makes when this flag is set.
    comInitialized_ = SUCCEEDED(CoInitialize(nullptr));
    instance_ = GetModuleHandleW(nullptr);
    // The title has to be set before the window is created, as it becomes the window's caption.
    title_ = ProgramTitle(ProgramFile());
    CreateApplicationWindow();
}

void Application::CreateApplicationWindow() {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance_;
    windowClass.hIcon = LoadIconW(instance_, kIconName);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kApplicationClass;
    RegisterClassExW(&windowClass);

    // A zero-sized popup in the middle of the screen: it shows nothing but its task-bar button.
    const DWORD style = WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX;
    window_ = CreateWindowExW(0, kApplicationClass, title_.c_str(), style,
                              GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2,
                              0, 0, nullptr, nullptr, instance_, nullptr);
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(windowClass.hIcon));
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(windowClass.hIcon));
}

void Application::AddForm(std::unique_ptr<Form> form) {
    Form& created = *form;
    // The form joins the list before its window exists, so MainForm already finds it while the
    // window is being created. The pointer is empty after the move, hence the reference taken
    // above.
    forms_.push_back(std::move(form));
    created.Create(window_);
}

void Application::Run() {
    if (Form* main = MainForm()) {
        main->Show();
        ShowApplicationWindow();
        while (ProcessMessage()) {
        }
    }
    // The forms go while their owner window and COM still exist; destroying the owner first would
    // destroy their windows under them.
    DestroyForms();
    if (window_) DestroyWindow(window_);
    if (comInitialized_) CoUninitialize();
}

void Application::ShowApplicationWindow() { ShowWindow(window_, SW_SHOWNOACTIVATE); }

// Removes the newest form first, so the main form is the last to go.
void Application::DestroyForms() {
    while (!forms_.empty()) forms_.pop_back();
}

void Application::Terminate() {
    if (terminated_) return;
    terminated_ = true;
    PostQuitMessage(0);
}

bool Application::ProcessMessage() {
    MSG message;
    // GetMessageW gives 0 for WM_QUIT and -1 for an error; both end the loop.
    if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
        terminated_ = true;
        return false;
    }
    if (!PreTranslateKey(message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

// Tab, Enter and Escape go to the form of the focused window before the control sees them.
bool Application::PreTranslateKey(const MSG& message) const {
    if (!IsDialogKey(message)) return false;
    // The message names the focused control, so the search climbs to its top-level window, which
    // is the one FormOf compares.
    Form* form = FormOf(GetAncestor(message.hwnd, GA_ROOT));
    return form && form->HandleDialogKey(message.hwnd, static_cast<UINT>(message.wParam));
}

Form* Application::FormOf(HWND window) const {
    for (const auto& form : forms_) {
        if (form->Handle() == window) return form.get();
    }
    return nullptr;
}

// Windows already disabled are left out of the result. When a box opens over a modal form,
// enabling the returned windows afterwards therefore leaves the forms behind that modal form
// disabled.
std::vector<HWND> Application::DisableFormsExcept(const Form* keep) const {
    std::vector<HWND> disabled;
    for (const auto& form : forms_) {
        const HWND window = form->Handle();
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
        if (form->IsModal() && IsWindowVisible(form->Handle())) {
            SetActiveWindow(form->Handle());
            return;
        }
    }
    Form* main = MainForm();
    if (main && IsWindowVisible(main->Handle()) && IsWindowEnabled(main->Handle())) {
        SetActiveWindow(main->Handle());
    }
}

void Application::ShowException(const std::exception& error) {
    ShowBox([&](HWND owner) {
        ShowErrorBox(owner, error.what(), title_);
        return IDOK;
    });
}

int Application::ShowBox(const std::function<int(HWND owner)>& box) {
    // Read before the forms are disabled and the box takes the activation, as the earlier active
    // window could not be found afterwards.
    const HWND active = GetActiveWindow();
    const std::vector<HWND> disabled = DisableFormsExcept(nullptr);
    const int result = box(window_);
    // Must precede the check below, which would otherwise find the earlier window still disabled
    // and pass it over.
    EnableWindows(disabled);
    if (active && IsWindowVisible(active) && IsWindowEnabled(active)) {
        SetActiveWindow(active);
    } else {
        ActivateTopForm();
    }
    return result;
}

LRESULT CALLBACK Application::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Answering 0 without DefWindowProcW keeps the application window alive; Run destroys it after
    // the forms.
    if (message == WM_CLOSE) {
        // Closing the task-bar button closes the main form.
        if (Form* main = App().MainForm()) main->Close();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace platform

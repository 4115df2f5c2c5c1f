#pragma once
#include <windows.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/FunctionRef.h"

namespace platform {

class Form;

// The program's application object: COM for the UI thread, the hidden application window that
// owns every form and carries the task-bar button, the forms in their order of creation (the
// first is the main form), the message loop and the error box for an escaped error.
class Application {
public:
    Application() = default;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Initialises COM as a single-threaded apartment and creates the application window.
    void Initialize();

    // Creates a form of type T; the first form created becomes the main form, whose window is
    // made at once.
    template <class T>
    void CreateForm(T*& instance) {
        auto form = std::make_unique<T>();
        instance = form.get();
        AddForm(std::move(form));
    }

    // Shows the main form and dispatches messages until it closes; then releases COM.
    void Run();
    // Ends the message loop.
    void Terminate();

    // Reads and dispatches one message; false once the loop is to end.
    bool ProcessMessage();

    // True once the program is ending: its main form or application window closed, a quit
    // met, or the session ending. For a thread that is busy outside any message loop: it lets
    // in what other threads have sent and takes the close requests, posted or among the input
    // it throws away, which it would otherwise meet only in its next loop.
    bool Ending();
    // Throws away the keys and clicks that came while the thread was busy, so that none of
    // them answers a window opened afterwards; a key still held from then is not taken until
    // it is pressed anew. A close asked for among them (Alt+F4, a close box) is done.
    void DropPendingInput();

    // Runs an event handler; an error escaping it is reported in the error box.
    template <class Handler>
    void RunHandler(Handler&& handler) {
        try {
            handler();
        } catch (const std::exception& error) {
            ShowException(error);
        }
    }
    void ShowException(const std::exception& error);
    // Shows a box of the system's, owned by the application window, with the program's windows
    // disabled while it is up; afterwards the window that was active is active again.
    int ShowBox(FunctionRef<int(HWND owner)> box);

    HINSTANCE Instance() const { return instance_; }
    HWND Handle() const { return window_; }
    const std::wstring& Title() const { return title_; }
    Form* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }
    Form* FormOf(HWND window) const;

    // Disables the visible, enabled forms other than one; gives back those it disabled.
    std::vector<HWND> DisableFormsExcept(const Form* keep) const;
    static void EnableWindows(const std::vector<HWND>& windows);
    // Activates the modal form if one is up, else the main form, when it can take input.
    void ActivateTopForm() const;
    // The form the application window hands activation to when the task bar or Alt+Tab
    // activates it.
    void FormActivated(Form& form) { lastActive_ = &form; }
    // WM_QUERYENDSESSION and WM_ENDSESSION, which each of the program's windows gets. The
    // query is only a question, answered yes; the program ends only when the session does,
    // and then runs the handler first, once.
    LRESULT SessionMessage(UINT message, WPARAM wParam);
    // What to do as the session ends, before the system may end the process; empty: nothing.
    void SetSessionEndHandler(FunctionRef<void()> handler) { sessionEndHandler_ = handler; }

private:
    void AddForm(std::unique_ptr<Form> form);
    void CreateApplicationWindow();
    void SetIcon();
    void ShowApplicationWindow();
    void DestroyForms();
    void ActivateLastForm() const;
    bool PreTranslateKey(const MSG& message) const;
    bool SwallowHeldKey(const MSG& message);
    bool TakeMessage(MSG& message, UINT first, UINT last);
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HINSTANCE instance_ = nullptr;
    HWND window_ = nullptr;
    std::wstring title_;
    bool comInitialized_ = false;
    bool terminated_ = false;
    bool sessionEnding_ = false;
    FunctionRef<void()> sessionEndHandler_;
    std::vector<WPARAM> heldKeys_;
    Form* lastActive_ = nullptr;
    std::vector<std::unique_ptr<Form>> forms_;
};

// The program's one application object.
Application& App();

}  // namespace platform

#pragma once
#include <windows.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

    // Creates a form of type T and its window; the first form created becomes the main form.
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
    int ShowBox(const std::function<int(HWND owner)>& box);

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

private:
    void AddForm(std::unique_ptr<Form> form);
    void CreateApplicationWindow();
    void ShowApplicationWindow();
    void DestroyForms();
    bool PreTranslateKey(const MSG& message) const;
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HINSTANCE instance_ = nullptr;
    HWND window_ = nullptr;
    std::wstring title_;
    bool comInitialized_ = false;
    bool terminated_ = false;
    std::vector<std::unique_ptr<Form>> forms_;
};

// The program's one application object.
Application& App();

}  // namespace platform

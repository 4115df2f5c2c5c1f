/*
 * Asks a window's client object for its name, value or role, and gathers the win events another
 * process raises. The queries share one path: fetch the object, ask it about itself, release it,
 * and fall back where it has no answer. Events arrive as messages of the hooking thread, which
 * must pump its queue, as WaitFor and TakeFor do, for the list to grow.
 */
#include "tests/ui/support/ScreenReader.h"

#include <oleacc.h>

namespace screenreader {
namespace {

// A win event hook hands its callback no pointer of the caller's, so Heard finds the live
// WinEvents here; while this is null, events are dropped.
WinEvents* listening = nullptr;

HRESULT lastFailure = S_OK;

// The caller must release the object. Each call overwrites lastFailure, so NoObject has to be
// asked before the next lookup.
IAccessible* ClientObjectOf(HWND window) {
    IAccessible* object = nullptr;
    lastFailure = AccessibleObjectFromWindow(window, OBJID_CLIENT, IID_IAccessible,
                                             reinterpret_cast<void**>(&object));
    return SUCCEEDED(lastFailure) ? object : nullptr;
}

// Why there is no object, for the failure's message.
std::wstring NoObject() {
    wchar_t text[48];
    wsprintfW(text, L"(no object: error 0x%08lx)", static_cast<unsigned long>(lastFailure));
    return text;
}

VARIANT Self() {
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    return self;
}

}  // namespace

Com::Com() { CoInitialize(nullptr); }
Com::~Com() { CoUninitialize(); }

std::wstring NameOf(HWND window) {
    IAccessible* object = ClientObjectOf(window);
    if (!object) return NoObject();
    BSTR name = nullptr;
    std::wstring read = L"(no name)";
    // An object without a name answers S_FALSE, which SUCCEEDED would let through.
    if (object->get_accName(Self(), &name) == S_OK && name) read = name;
    SysFreeString(name);
    object->Release();
    return read;
}

std::wstring ValueOf(HWND window) {
    IAccessible* object = ClientObjectOf(window);
    if (!object) return NoObject();
    BSTR value = nullptr;
    std::wstring read = L"(no value)";
    if (object->get_accValue(Self(), &value) == S_OK && value) read = value;
    SysFreeString(value);
    object->Release();
    return read;
}

long RoleOf(HWND window) {
    IAccessible* object = ClientObjectOf(window);
    if (!object) return 0;
    VARIANT role;
    VariantInit(&role);
    const bool read = SUCCEEDED(object->get_accRole(Self(), &role)) && role.vt == VT_I4;
    object->Release();
    return read ? role.lVal : 0;
}

// The events that an earlier hook's program raised may still wait in the thread's queue.
WinEvents::WinEvents(DWORD process, DWORD first, DWORD last) {
    // With no listener, TakeIn dispatches stale events to Heard, which drops them; the listener is
    // set before the hook so that no new event is missed.
    listening = nullptr;
    TakeIn();
    listening = this;
    hook_ = SetWinEventHook(first, last, nullptr, Heard, process, 0, WINEVENT_OUTOFCONTEXT);
}

WinEvents::~WinEvents() {
    if (hook_) UnhookWinEvent(hook_);
    listening = nullptr;
}

void CALLBACK WinEvents::Heard(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child,
                               DWORD, DWORD time) {
    if (listening) listening->seen_.push_back({event, window, object, child, time});
}

void WinEvents::TakeIn() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

bool WinEvents::WaitFor(const std::function<bool(const std::vector<Event>&)>& condition,
                        DWORD timeoutMs) {
    for (DWORD waited = 0;; waited += 20) {
        TakeIn();
        // Tested before the time is, so even a timeout of 0 takes in the queue and looks once.
        if (condition(seen_)) return true;
        if (waited >= timeoutMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

// The condition never holds, so only the time ends the wait. The reference is to the live list,
// which later waits extend and Forget empties.
const std::vector<Event>& WinEvents::TakeFor(DWORD ms) {
    WaitFor([](const std::vector<Event>&) { return false; }, ms);
    return seen_;
}

std::vector<Event> OfWindow(const std::vector<Event>& events, DWORD event, HWND window,
                            LONG object) {
    std::vector<Event> found;
    for (const Event& seen : events)
        if (seen.event == event && seen.window == window && seen.object == object)
            found.push_back(seen);
    return found;
}

}  // namespace screenreader

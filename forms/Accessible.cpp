// Names for a screen reader: the windows answer WM_GETOBJECT rather than annotate the system's
// objects (Dynamic Annotation, IAccPropServices). Both come with oleacc from Windows XP on, but
// an answer of our own gives the name as it is when it is asked, so a status text that changes
// needs nothing kept in step with it, and no annotation is left behind in oleacc when a window
// goes. It is also what Wine's oleacc carries out, where the tests read the names
// (its IAccPropServices answers E_NOTIMPL).
#include "forms/Accessible.h"

#include <oleacc.h>

#include "platform/DllSearchGuard.h"

namespace platform {

namespace {

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// The window's text of the kind asked for, as a string the reader frees; S_FALSE for none.
HRESULT TextOf(HWND window, WPARAM kind, BSTR* text) {
    std::wstring answer;
    if (!IsWindow(window) ||
        !SendMessageW(window, kAccessibleTextMessage, kind, reinterpret_cast<LPARAM>(&answer)))
        return E_NOTIMPL;
    using AllocateFunction = BSTR(WINAPI*)(const OLECHAR*);
    static const auto allocate = SystemFunction<AllocateFunction>("oleaut32.dll", "SysAllocString");
    *text = nullptr;
    if (answer.empty()) return S_FALSE;
    if (!allocate || !(*text = allocate(answer.c_str()))) return E_OUTOFMEMORY;
    return S_OK;
}

// The standard object, passed every call but for the name and the role of the object itself.
class ClientObject final : public IAccessible {
public:
    ClientObject(IAccessible* standard, HWND window, long role)
        : standard_(standard), window_(window), role_(role) {}
    ClientObject(const ClientObject&) = delete;
    ClientObject& operator=(const ClientObject&) = delete;

    // A reader maps an object to its window through IOleWindow and walks the children through
    // IEnumVARIANT: both the standard object's. Nothing else, the marshalling interfaces least
    // of all: the standard object would then be handed over in place of this one.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        *object = nullptr;
        if (id == IID_IUnknown || id == IID_IDispatch || id == IID_IAccessible) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        if (id == IID_IOleWindow || id == IID_IEnumVARIANT)
            return standard_->QueryInterface(id, object);
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) {
            standard_->Release();
            delete this;
        }
        return left;
    }

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        const HRESULT answer = IsSelf(child) ? TextOf(window_, kAccessibleName, name) : E_NOTIMPL;
        return answer == E_NOTIMPL ? standard_->get_accName(child, name) : answer;
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        const HRESULT answer = IsSelf(child) ? TextOf(window_, kAccessibleValue, value) : E_NOTIMPL;
        return answer == E_NOTIMPL ? standard_->get_accValue(child, value) : answer;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (!IsSelf(child) || role_ == 0) return standard_->get_accRole(child, role);
        role->vt = VT_I4;
        role->lVal = role_;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        return standard_->GetTypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return standard_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return standard_->GetIDsOfNames(id, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags,
                                     DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* error,
                                     UINT* wrong) override {
        return standard_->Invoke(member, id, locale, flags, parameters, result, error, wrong);
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        return standard_->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        return standard_->get_accChildCount(count);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        return standard_->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
        return standard_->get_accDescription(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return standard_->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return standard_->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        return standard_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* keys) override {
        return standard_->get_accKeyboardShortcut(child, keys);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
        return standard_->get_accFocus(child);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return standard_->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return standard_->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        return standard_->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) override {
        return standard_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        return standard_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
        return standard_->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return standard_->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return standard_->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return standard_->put_accValue(child, value);
    }

private:
    ~ClientObject() = default;

    LONG references_ = 1;
    IAccessible* standard_;
    HWND window_;
    long role_;
};

}  // namespace

LRESULT AnswerForClientObject(HWND window, WPARAM flags, long role) {
    using StandardFunction = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
    using ResultFunction = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
    static const auto standardObject =
        SystemFunction<StandardFunction>("oleacc.dll", "CreateStdAccessibleObject");
    static const auto resultFrom =
        SystemFunction<ResultFunction>("oleacc.dll", "LresultFromObject");
    if (!standardObject || !resultFrom) return 0;
    IAccessible* standard = nullptr;
    if (FAILED(standardObject(window, OBJID_CLIENT, IID_IAccessible,
                              reinterpret_cast<void**>(&standard))))
        return 0;
    auto* object = new ClientObject(standard, window, role);
    // The answer holds a reference of its own; a failure is a negative HRESULT.
    const LRESULT answer = resultFrom(IID_IAccessible, flags, object);
    object->Release();
    return answer > 0 ? answer : 0;
}

void TellNameChanged(HWND window) {
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window, OBJID_CLIENT, CHILDID_SELF);
}

// COM's window for the thread's single-threaded apartment: a message-only window.
void LetInReadersCalls() {
    static HWND apartment = nullptr;
    if (!apartment || !IsWindow(apartment)) {
        apartment = nullptr;
        for (HWND found = nullptr;
             (found = FindWindowExW(HWND_MESSAGE, found, L"OleMainThreadWndClass", nullptr));) {
            if (GetWindowThreadProcessId(found, nullptr) == GetCurrentThreadId()) {
                apartment = found;
                break;
            }
        }
        if (!apartment) return;
    }
    MSG message;
    while (PeekMessageW(&message, apartment, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));  // for the loop it is meant for
            return;
        }
        DispatchMessageW(&message);
    }
}

}  // namespace platform

#pragma once
#include <windows.h>

#include <string>

namespace platform {

// What a screen reader is told of a window. A reader asks the window for its client object
// (WM_GETOBJECT, OBJID_CLIENT); this layer answers with the system's standard object for the
// window, but named (and valued) as the window itself says each time a reader asks
// (kAccessibleTextMessage), and with the role given. oleacc.dll and oleaut32.dll are loaded by
// their full paths in the system folder when a reader first asks.

// Sent by the object to its window whenever a reader asks its name (wParam kAccessibleName)
// or its value (kAccessibleValue): the window writes it to the std::wstring that lParam
// points to and returns TRUE, or returns FALSE for the standard object's.
constexpr UINT kAccessibleTextMessage = WM_APP + 0x3F00;
constexpr WPARAM kAccessibleName = 0;
constexpr WPARAM kAccessibleValue = 1;

// The answer to WM_GETOBJECT for the window's client object (0 for the standard object's
// role), or 0 where none can be made: the system then makes its standard object.
LRESULT AnswerForClientObject(HWND window, WPARAM flags, long role);

// Tells readers that the window's client object has a new name (EVENT_OBJECT_NAMECHANGE).
void TellNameChanged(HWND window);

// For a thread busy outside its message loop: lets in the calls that readers make to the
// objects it gave them, which COM posts to the thread's apartment window, and nothing else.
void LetInReadersCalls();

}  // namespace platform

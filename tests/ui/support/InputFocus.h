#pragma once
#include <windows.h>

#include <string>

// Where keys go. A key typed through the X server reaches the X window that holds the server's
// input focus; Wine moves that focus to a window's X window only some time after the window has
// turned active for Win32, and its focus events, handled late, can even turn another window
// active again. So a key is sent only once both agree on the window that must receive it.
namespace inputfocus {

// True once the window is the active and foreground window and holds the X input focus.
bool WaitForKeysTo(HWND window, DWORD timeoutMs = 10000);
// True once the X input focus is on the X window of the foreground window, whichever it is:
// nothing that was asked for earlier is still on its way.
bool WaitUntilSettled(DWORD timeoutMs = 10000);
// Which window is active, which is in the foreground and which X window has the input focus.
std::string Describe();

}  // namespace inputfocus

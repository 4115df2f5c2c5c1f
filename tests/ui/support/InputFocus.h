#pragma once
#include <windows.h>

#include <string>

// Where keys go. A key typed through the X server reaches the X window that holds the server's
// input focus, and the thread that owns that X window hands it on to the Win32 focus. Wine
// moves the X focus only some time after a window has turned active for Win32, and its focus
// events, handled late, can even turn another window active again. So a key is sent only once
// both agree: the X focus is on a window of the thread of the window that must receive it.
namespace inputfocus {

// True once the window is the active and foreground window and the X input focus is on a
// visible window of its thread.
bool WaitForKeysTo(HWND window, DWORD timeoutMs = 10000);
// True once the X input focus is on a window of the foreground window's thread, whichever it
// is: nothing that was asked for earlier is still on its way.
bool WaitUntilSettled(DWORD timeoutMs = 10000);
// Which window is active, which is in the foreground and which X window has the input focus.
std::string Describe();

}  // namespace inputfocus

#pragma once

// For the UI thread while it works without going back to the message loop.
namespace platform {

// Shows the wait cursor over the program's windows and looks at the thread's message queue
// without taking anything from it, so that the system does not count the program as not
// responding. Clicks and keys wait in the queue; only what other threads send is answered,
// and what screen readers ask of the windows.
void LookAtQueueWhileBusy();

// The normal cursor again: the work is done, or a window waits for the user.
void EndBusy();

}  // namespace platform

#pragma once
#include <string>

// The elevated instance: the program as the user's instance starts it, with the administrator's
// rights, for the steps that need them. It makes no window and writes no log; the user's
// instance tells and logs what it did.

// True when the command line's first argument is the elevated instance's option.
bool IsElevatedInstanceCall(const std::string& commandLine);

// Connects to the user's instance that the ticket names and does what it asks, one step at a
// time, until that instance closes the pipe: then 0. Anything else, a ticket that names no
// such instance or a request it is not to do, ends it at once with 4, that request not done.
int RunElevatedInstance(const std::string& commandLine);

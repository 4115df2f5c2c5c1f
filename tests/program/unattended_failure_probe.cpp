// Readied as the unattended run readies itself, with the shipped program's own terminate
// handler, then failing as the first argument says: "terminate" ends through the C++
// runtime's terminate, "crash" writes through a null pointer, "error-mode" ends with the error
// mode it was given as its exit code. No box may show for any of them (see the test).
#include <windows.h>

#include <cstring>
#include <exception>

#include "engine/Unattended.h"

namespace {

volatile int* nowhere = nullptr;

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR arguments, int) {
    PrepareUnattendedProcess();
    if (!std::strcmp(arguments, "terminate")) std::terminate();
    if (!std::strcmp(arguments, "crash")) *nowhere = 1;
    if (!std::strcmp(arguments, "error-mode")) return static_cast<int>(SetErrorMode(0));
    return 100;
}

// The program's own terminate handler, in place of the C++ runtime's verbose one: that one
// prints the type of an uncaught exception and so brings the whole name demangler and a printf
// into the program, about a quarter of its size. Every event handler's errors are caught and
// shown in the error box, so terminate is never reached in normal running.
#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx

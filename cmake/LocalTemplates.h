// Included before every source of the shipped program (cmake/SmallCode.cmake).
// The C++ library declares its ready-made template instantiations (std::string, std::wstring
// and others) extern, so that calls go to them rather than being compiled here. On this target
// the linker cannot drop unused functions from a library object that has unwind tables: the
// tables of an object are kept whole and they name every function in it. So one call into
// std::string brings in all of it, with its exceptions. Turning the extern declarations off
// makes the compiler instantiate only what the program uses, in our own objects.
#pragma once
#include <bits/c++config.h>
#undef _GLIBCXX_EXTERN_TEMPLATE
#define _GLIBCXX_EXTERN_TEMPLATE 0

// The C++ library's helpers that its templates call to raise their errors (a string grown past
// its largest size, a position past its end, and the like), in place of the library's own.
// Those sit in one object file together with every standard error class they raise, whose
// texts are kept in the library's old reference-counted string: linking them in brought that
// string's whole code and its unwind tables into the program, about a third of its size.
// Here the errors that carry a text are raised as one small class with the same text, still a
// std::exception, so an event handler's error box shows them exactly as before; the others are
// the library's own classes. None of them is raised in normal running.
#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <exception>
#include <new>
#include <typeinfo>

namespace __gnu_cxx {
// The library's own formatter for its position errors (%s, %zu, %%), so their texts stay the same.
int __snprintf_lite(char* buffer, std::size_t size, const char* format, va_list arguments);
}  // namespace __gnu_cxx

namespace {

class LibraryError : public std::exception {
public:
    LibraryError() = default;
    explicit LibraryError(const char* text) { std::strncpy(text_, text, sizeof text_ - 1); }
    const char* what() const noexcept override { return text_; }
    char* Buffer() { return text_; }
    static constexpr std::size_t kSize = 512;

private:
    char text_[kSize] = {};
};

}  // namespace

namespace std {

void __throw_bad_exception() { throw bad_exception(); }
void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_bad_cast() { throw bad_cast(); }
void __throw_bad_typeid() { throw bad_typeid(); }

void __throw_logic_error(const char* text) { throw LibraryError(text); }
void __throw_domain_error(const char* text) { throw LibraryError(text); }
void __throw_invalid_argument(const char* text) { throw LibraryError(text); }
void __throw_length_error(const char* text) { throw LibraryError(text); }
void __throw_out_of_range(const char* text) { throw LibraryError(text); }
void __throw_runtime_error(const char* text) { throw LibraryError(text); }
void __throw_range_error(const char* text) { throw LibraryError(text); }
void __throw_overflow_error(const char* text) { throw LibraryError(text); }
void __throw_underflow_error(const char* text) { throw LibraryError(text); }

void __throw_out_of_range_fmt(const char* format, ...) {
    LibraryError error;
    va_list arguments;
    va_start(arguments, format);
    __gnu_cxx::__snprintf_lite(error.Buffer(), LibraryError::kSize, format, arguments);
    va_end(arguments);
    throw error;
}

}  // namespace std

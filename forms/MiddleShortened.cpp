/*
 * Cuts a text to a width by growing a kept end and a kept start one character at a time, measuring
 * each candidate, then joins them with dots.
 */
#include "forms/MiddleShortened.h"

namespace platform {

namespace {

const wchar_t kDots[] = L"...";
constexpr int kDotCount = 3;

}  // namespace

std::wstring MiddleShortened(const std::wstring& text, int width,
                             FunctionRef<int(const wchar_t* text, int length)> measure) {
    const int length = static_cast<int>(text.size());
    if (measure(text.c_str(), length) <= width) return text;
    // Negative when even the dots are too wide; no character then fits and the dots alone come
    // back.
    const int room = width - measure(kDots, kDotCount);
    auto fits = [&](int start, int count, int within) {
        return measure(text.c_str() + start, count) <= within;
    };
    // The end first, up to two thirds of the room; the start takes what the end leaves.
    int end = 0;
    while (end < length && fits(length - end - 1, end + 1, room * 2 / 3)) ++end;
    // At 10 per character, width 100 and 20 characters, room is 70: the end stops at 4 (46
    // allowed), the start at 3.
    int start = 0;
    while (start + end < length &&
           measure(text.c_str(), start + 1) + measure(text.c_str() + length - end, end) <= room)
        ++start;
    // A wide character can stop the start while a narrower one still fits at the end.
    while (start + end < length &&
           measure(text.c_str(), start) + measure(text.c_str() + length - end - 1, end + 1) <= room)
        ++end;
    return text.substr(0, start) + kDots + text.substr(length - end);
}

}  // namespace platform

#include "tests/ui/support/Keyboard.h"

#include <gtest/gtest.h>

#include "tests/support/UnixCommand.h"
#include "tests/ui/support/InputFocus.h"

namespace keyboard {
namespace {

bool ReadyForKeys(HWND to, const std::string& keys) {
    if (inputfocus::WaitForKeysTo(to)) return true;
    ADD_FAILURE() << "keys " << keys << " not sent: the window that must receive them does not "
                  << "hold the focus; " << inputfocus::Describe();
    return false;
}

}  // namespace

void Press(HWND to, const std::string& keys) {
    if (ReadyForKeys(to, keys)) unixcommand::Run("xdotool key --delay 40 " + keys);
}

void Type(HWND to, const std::string& text) {
    if (ReadyForKeys(to, text))
        unixcommand::Run("xdotool type --delay 40 -- " + unixcommand::Quoted(text));
}

void ClickAt(int x, int y) {
    if (!inputfocus::WaitUntilSettled())
        ADD_FAILURE() << "the focus does not settle before a click; " << inputfocus::Describe();
    // Moved there from a pixel beside it: a click where the pointer already rests from an
    // earlier click is not always taken by Wine as one on what lies there now.
    const std::string to = std::to_string(x) + " " + std::to_string(y);
    unixcommand::Run("xdotool mousemove " + std::to_string(x - 1) + " " + std::to_string(y) +
                     " sleep 0.1 mousemove " + to + " sleep 0.1 click 1");
}

}  // namespace keyboard

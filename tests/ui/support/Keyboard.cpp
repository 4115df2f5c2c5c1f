#include "tests/ui/support/Keyboard.h"

#include "tests/support/UnixCommand.h"

namespace keyboard {

void Press(const std::string& keys) { unixcommand::Run("xdotool key --delay 40 " + keys); }

void Type(const std::string& text) {
    unixcommand::Run("xdotool type --delay 40 -- " + unixcommand::Quoted(text));
}

void ClickAt(int x, int y) {
    // Moved there from a pixel beside it: a click where the pointer already rests from an
    // earlier click is not always taken by Wine as one on what lies there now.
    const std::string to = std::to_string(x) + " " + std::to_string(y);
    unixcommand::Run("xdotool mousemove " + std::to_string(x - 1) + " " + std::to_string(y) +
                     " sleep 0.1 mousemove " + to + " sleep 0.1 click 1");
}

}  // namespace keyboard

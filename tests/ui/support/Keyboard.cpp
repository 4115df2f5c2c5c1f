#include "tests/ui/support/Keyboard.h"

#include "tests/ui/support/UnixCommand.h"

namespace keyboard {

void Press(const std::string& keys) { unixcommand::Run("xdotool key --delay 40 " + keys); }

void Type(const std::string& text) {
    unixcommand::Run("xdotool type --delay 40 -- " + unixcommand::Quoted(text));
}

void ClickAt(int x, int y) {
    unixcommand::Run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
                     " click 1");
}

}  // namespace keyboard

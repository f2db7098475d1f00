// The screen and keyboard of a catalogue printed without the selector: the text page is drawn
// in memory as always and shown nowhere, and no key is read from anywhere. A stop request is
// Esc at every poll and every read, so the work ends as Esc would end it; any other read (a
// wait for a key that nobody can press) is answered with Esc at once. Main thread.
#pragma once

#include "platform/platform.h"

namespace pxr {

class ScriptConsole : public Keyboard, public Display {
  public:
    bool key_waiting() override;
    uint8_t read_key_byte() override;
    void present() override {}
    bool active() override { return true; }  // the text page is the screen: nothing on stdout
    void start() override {}
    void suspend() override {}
    bool terminal_attached() override { return false; }
};

// Puts the console in the installed platform's place for the keyboard and the display.
void install_script_console(ScriptConsole& console);

}  // namespace pxr

// Test support for the installer: a test platform whose keyboard never leaves a loop waiting
// (once the script is used up it answers Enter and F9 in turn), a fake PXR with a block at the
// configuration offset, and the installer's screen as text.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "common/config_block.h"
#include "common/console.h"
#include "config_offset.h"
#include "instl/installer_texts.h"
#include "module_api/module_interface.h"
#include "platform/testing/test_platform.h"

namespace pxr::instl {

// Forwards the script; after it, Enter then F9 over and over, so every editor ends.
class EndingKeyboard : public Keyboard {
  public:
    explicit EndingKeyboard(ScriptedKeyboard& script) : script_(script) {}
    bool key_waiting() override { return true; }
    uint8_t read_key_byte() override {
        if (script_.keys_left() > 0) {
            if (on_read) {
                on_read();
            }
            return script_.read_key_byte();
        }
        ++overruns_;
        static constexpr uint8_t TAIL[3] = {0x0D, 0x00, 0x43};
        return TAIL[tail_++ % 3];
    }
    int overruns() const { return overruns_; }
    // Called before each byte of the script is handed out (to look at the screen then).
    std::function<void()> on_read;

  private:
    ScriptedKeyboard& script_;
    int overruns_ = 0;
    int tail_ = 0;
};

// The stored defaults, written out byte by byte.
inline std::string default_block_bytes() {
    std::string b(CONFIG_BLOCK_SIZE, '\0');
    const uint8_t head[33] = {'P', 'X', 'R', '_', 0x1E, 0x71, 0x1F, 0x1B, 0,    0,    8,
                              0,   1,   0,   1,   0,    1,    0,    1,    0,    1,    0,
                              48,  0,   10,  0,   1,    0,    1,    0,    0x00, 0x03, 'a'};
    std::memcpy(b.data(), head, sizeof head);
    return b;
}

inline uint16_t block_word(const std::string& block, size_t offset) {
    return static_cast<uint16_t>(static_cast<uint8_t>(block[offset]) |
                                 (static_cast<uint8_t>(block[offset + 1]) << 8));
}

inline void set_block_word(std::string& block, size_t offset, uint16_t value) {
    block[offset] = static_cast<char>(value & 0xFF);
    block[offset + 1] = static_cast<char>(value >> 8);
}

class InstallerTest : public ::testing::Test {
  protected:
    InstallerTest() : keys(tp.keyboard) { use_ending_keyboard(); }
    void SetUp() override { reset_installer_texts(); }
    void TearDown() override {
        screen_address = nullptr;
        hide_cursor_needs_screen = true;
        reset_installer_texts();
    }

    void use_ending_keyboard() {
        Platform p = platform();
        p.keyboard = &keys;
        set_platform(p);
    }

    // Starts the page as the installer does, for tests of the pages on their own.
    void start_screen() {
        hide_cursor_needs_screen = false;
        screen_address = find_text_screen();
    }

    // Filler before the block, the block, and a tail after it.
    static std::string program_with(const std::string& block) {
        std::string bytes;
        for (uint32_t i = 0; i < CONFIG_FILE_OFFSET; ++i) {
            bytes.push_back(static_cast<char>(i * 7 + 3));
        }
        return bytes + block +
               std::string(
                   "\x7F"
                   "ELF tail after the block",
                   25);
    }

    void key(uint16_t code) { tp.keyboard.push_key(code); }
    void text(const std::string& s) { tp.keyboard.push_text(s); }
    std::string row(int r) const { return tp.display.row_text(r); }

    TestPlatform tp;
    EndingKeyboard keys;
};

}  // namespace pxr::instl

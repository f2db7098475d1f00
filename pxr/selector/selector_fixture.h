// Test fixture for the file selector: a test platform with the screen driver loaded, a keyboard
// that plays a key script and photographs the screen before every key, and a file_action that
// records its calls.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/testing/test_platform.h"
#include "pxr/selector/file_entry.h"

namespace pxr {

// Thrown by the keyboard when the program keeps reading keys after the script has ended.
struct KeyScriptOverrun {};

using ScreenShot = std::array<uint8_t, 4000>;

// While the platform has a stop pending, every poll and read is Esc, as on the host; a program
// that keeps reading then is stopped with KeyScriptOverrun.
class PhotoKeyboard : public Keyboard {
  public:
    bool key_waiting() override { return platform().system->stop_requested(); }
    uint8_t read_key_byte() override;

    int reads_after_stop = 0;

    std::vector<uint16_t> keys;
    size_t next = 0;
    std::vector<ScreenShot> shots;                  // the screen before key i was read
    std::map<size_t, std::function<void()>> hooks;  // run before key i is read

  private:
    bool second_byte_ = false;
    uint8_t scan_code_ = 0;
    int overruns_ = 0;
};

struct ActionCall {
    std::string name;
    uint16_t key;
    uint16_t count;
};

// A walk announced to the walk notice: the names, the key, and how many calls came before.
struct WalkCall {
    std::vector<std::string> names;
    uint16_t key;
    size_t calls_before;
};

class SelectorTest : public ::testing::Test {
  protected:
    SelectorTest();
    ~SelectorTest() override { set_platform(saved_platform_); }

    // Plays the keys (then Esc, Y to leave) through run_file_selector.
    void run(const std::vector<uint16_t>& keys, const char* patterns = "*.GIF;*.PCX");
    // Keys from text, each character one key.
    static std::vector<uint16_t> text_keys(const std::string& text);

    void write_files(const std::string& folder, const char* format, int count);
    // TestPlatform::map_drive and set_current_drive install its own keyboard again.
    void map_drive(char letter, const std::string& host_directory) {
        tp_.map_drive(letter, host_directory);
        install_keyboard();
    }
    void install_keyboard() {
        Platform p = platform();
        p.keyboard = &keyboard_;
        set_platform(p);
    }

    // The screen before key i; the screen before the appended Esc.
    const ScreenShot& shot(size_t i) const { return keyboard_.shots.at(i); }
    const ScreenShot& final_shot() const { return keyboard_.shots.at(script_length_); }
    static std::string text(const ScreenShot& s, int column, int row, int width);
    static uint8_t attribute(const ScreenShot& s, int column, int row);
    static bool shows(const ScreenShot& s, const std::string& needle);
    // The label drawn in inverse colour, without its blanks and tag mark; "" when none.
    static std::string highlighted(const ScreenShot& s);
    // The names of the calls with a non-zero key.
    std::vector<ActionCall> key_calls() const;

    TestPlatform tp_;
    PhotoKeyboard keyboard_;
    Platform saved_platform_;
    size_t script_length_ = 0;

    static constexpr uint8_t NORMAL = 0x07;
    static constexpr uint8_t INVERSE = 0x70;
    static constexpr uint8_t BRIGHT = 0x0F;
    static constexpr uint8_t DIM = 0x03;

  public:
    static inline std::vector<ActionCall> calls;
    static inline std::vector<WalkCall> walks;
    static inline std::deque<uint16_t> results;  // answers to calls with a non-zero key
};

uint16_t recording_action(const FileEntry& entry, uint16_t key, uint16_t count);
void recording_notice(const FileEntry* entries, uint32_t count, uint16_t key);

}  // namespace pxr

// ---------------------------------------------------------------- implementation

#include <cstdio>
#include <cstring>

#include "common/console.h"
#include "modules/module_image.h"
#include "platform/real_memory.h"
#include "pxr/selector/file_selector.h"
#include "pxr/services/config.h"
#include "pxr/services/message_table.h"
#include "pxr/services/resources.h"
#include "pxr/services/screen_driver.h"
#include "pxr/store/line_store.h"

namespace pxr {

inline uint8_t PhotoKeyboard::read_key_byte() {
    if (second_byte_) {
        second_byte_ = false;
        return scan_code_;
    }
    if (platform().system->stop_requested()) {
        if (++reads_after_stop > 20) {
            throw KeyScriptOverrun{};
        }
        return KEY_ESC;
    }
    ScreenShot s;
    const BiosVideo& video = *platform().video;
    std::memcpy(s.data(), video.page_address(video.active_page()), s.size());
    shots.push_back(s);
    if (next >= keys.size()) {
        if (++overruns_ > 3) {
            throw KeyScriptOverrun{};
        }
        return KEY_ESC;
    }
    auto hook = hooks.find(next);
    if (hook != hooks.end()) {
        hook->second();
    }
    uint16_t code = keys[next++];
    if ((code & 0xFF) == 0) {
        second_byte_ = true;
        scan_code_ = static_cast<uint8_t>(code >> 8);
        return 0;
    }
    return static_cast<uint8_t>(code);
}

inline uint16_t recording_action(const FileEntry& entry, uint16_t key, uint16_t count) {
    char name[14] = {};
    std::memcpy(name, entry.file_name, sizeof entry.file_name);
    SelectorTest::calls.push_back({name, key, count});
    if (key == 0 || SelectorTest::results.empty()) {
        return key == 0 ? ACTION_DONE : ACTION_OK;
    }
    uint16_t result = SelectorTest::results.front();
    SelectorTest::results.pop_front();
    return result;
}

inline void recording_notice(const FileEntry* entries, uint32_t count, uint16_t key) {
    WalkCall walk{{}, key, SelectorTest::calls.size()};
    for (uint32_t i = 0; i < count; ++i) {
        walk.names.emplace_back(entries[i].file_name);
    }
    SelectorTest::walks.push_back(walk);
}

inline SelectorTest::SelectorTest() {
    calls.clear();
    walks.clear();
    results.clear();
    // Blocks of an earlier test went with its arena.
    screen_driver = nullptr;
    key_filter = nullptr;
    reset_resources();
    reset_message_table();
    ConfigBlock& cfg = config();
    cfg = default_config_block();
    cfg.normal_colour = NORMAL;
    cfg.inverse_colour = INVERSE;
    cfg.bright_colour = BRIGHT;
    cfg.dim_colour = DIM;
    cfg.printer_type = PRINTER_LASERJET;
    line_store.backend.name = "Expanded";
    saved_platform_ = platform();
    install_keyboard();
    std::vector<uint8_t> image = build_module_image("SCRD", 5);
    // A loaded module's block also holds the room of its 8-byte resource magic.
    uint8_t* block = far_alloc(static_cast<uint32_t>(image.size()) + 8);
    std::memcpy(block, image.data(), image.size());
    screen_driver = block;
    screen_driver_init(block, 80, 25, NORMAL, INVERSE, BRIGHT, DIM, 3);
    screen_address = find_text_screen();
}

inline void SelectorTest::run(const std::vector<uint16_t>& keys, const char* patterns) {
    keyboard_.keys = keys;
    script_length_ = keys.size();
    keyboard_.keys.push_back(KEY_ESC);
    keyboard_.keys.push_back('Y');
    run_file_selector(patterns, recording_action, recording_notice);
}

inline std::vector<uint16_t> SelectorTest::text_keys(const std::string& text) {
    std::vector<uint16_t> keys;
    for (char c : text) {
        keys.push_back(static_cast<uint8_t>(c));
    }
    return keys;
}

inline void SelectorTest::write_files(const std::string& folder, const char* format, int count) {
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, format, i);
        tp_.write_host_file(folder.empty() ? name : folder + "/" + name, "x");
    }
}

inline std::string SelectorTest::text(const ScreenShot& s, int column, int row, int width) {
    std::string out;
    for (int c = column; c < column + width && c < 80; ++c) {
        out.push_back(static_cast<char>(s[(row * 80 + c) * 2]));
    }
    return out;
}

inline uint8_t SelectorTest::attribute(const ScreenShot& s, int column, int row) {
    return s[(row * 80 + column) * 2 + 1];
}

inline bool SelectorTest::shows(const ScreenShot& s, const std::string& needle) {
    for (int row = 0; row < 25; ++row) {
        if (text(s, 0, row, 80).find(needle) != std::string::npos) {
            return true;
        }
    }
    return false;
}

inline std::string SelectorTest::highlighted(const ScreenShot& s) {
    for (int slot = 0; slot < 80; ++slot) {
        int column = (slot / 16) * 15 + 3;
        int row = slot % 16 + 3;
        if (attribute(s, column + 1, row) == INVERSE) {
            std::string label = text(s, column + 1, row, 12);
            return label.substr(0, label.find_last_not_of(' ') + 1);
        }
    }
    return "";
}

inline std::vector<ActionCall> SelectorTest::key_calls() const {
    std::vector<ActionCall> out;
    for (const ActionCall& c : calls) {
        if (c.key != 0) {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace pxr

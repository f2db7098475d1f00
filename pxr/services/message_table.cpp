/*
 * Keeps a writable copy of the compiled messages, overwrites single texts from resources and
 * formats or draws them. The copy is one static table, filled on first use and refilled by a
 * reset. A replacement is written in place and never makes a buffer larger, so the last byte of
 * each buffer stays its terminator. Formatting goes back to the compiled text when a replacement's
 * conversions would not match the arguments.
 */
#include "pxr/services/message_table.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "common/console.h"
#include "platform/platform.h"
#include "platform/real_memory.h"
#include "pxr/services/config.h"
#include "pxr/services/message_texts.h"
#include "pxr/services/screen_driver.h"

namespace pxr {

namespace {

// The distance from a box's first column to its last, one less than its 29 characters: a box that
// starts at column 26 ends at column 54.
constexpr uint16_t BOX_WIDTH = 28;

// Each entry's text points into the storage of the same index, so the two are set together.
struct LiveTable {
    MessageEntry entries[MESSAGE_COUNT];
    std::vector<char> storage[MESSAGE_COUNT];
};

LiveTable& live_table() {
    static LiveTable table;
    return table;
}

void load_compiled(LiveTable& table) {
    for (int n = 0; n < MESSAGE_COUNT; ++n) {
        const CompiledMessage& compiled = compiled_message(n);
        const std::string& text = compiled.text;
        std::vector<char>& storage = table.storage[n];
        size_t size = compiled.kind == TEXT_FIXED ? FIXED_TEXT_SIZE : text.size() + 1;
        // The zero fill supplies the terminator, as the memcpy below leaves it out. A fixed text
        // may have at most 41 characters, since its buffer has 42 bytes whatever its length.
        storage.assign(size, '\0');
        std::memcpy(storage.data(), text.data(), text.size());
        bool box = compiled.kind == TEXT_BOX;
        table.entries[n] = MessageEntry{static_cast<uint16_t>(box ? BOX_WIDTH : 0),
                                        static_cast<uint16_t>(box ? compiled.height : 0),
                                        compiled.kind, storage.data()};
    }
}

LiveTable& table() {
    static bool loaded = false;
    LiveTable& t = live_table();
    if (!loaded) {
        load_compiled(t);
        loaded = true;
    }
    return t;
}

// Bytes a replacement may take: the fixed buffer less one byte, so that the text always
// ends inside it; the current text's length for boxes and sized texts.
uint32_t replacement_capacity(const MessageEntry& entry) {
    if (entry.kind == TEXT_FIXED) {
        return FIXED_TEXT_SIZE - 1;
    }
    // Measured on the text as it stands: once a terminated 5-character text is in a sized entry,
    // the next replacement can bring 5 bytes at most.
    return static_cast<uint32_t>(std::strlen(entry.text));
}

}  // namespace

MessageEntry& message_entry(int n) {
    if (n < 0 || n >= MESSAGE_COUNT) {
        n = 32;  // an empty text rather than memory outside the table
    }
    return table().entries[n];
}

const char* message_text(int n) {
    return message_entry(n).text;
}

void reset_message_table() {
    load_compiled(table());
}

void replace_message_text(const ResEntryHeader& header, uint16_t handle) {
    // Compared as 32 bits before the number is narrowed, so 0x1000D is ignored and not taken for
    // 13.
    if (header.number >= static_cast<uint32_t>(MESSAGE_COUNT)) {
        return;
    }
    MessageEntry& entry = message_entry(static_cast<int>(header.number));
    uint32_t count = replacement_capacity(entry);
    if (header.size < count) {
        count = header.size;
    }
    if (count == 0) {
        return;
    }
    // The data goes to a block of its own first, so that a failed or short read leaves the entry
    // untouched.
    uint8_t* block = far_alloc(count);
    if (block == nullptr) {
        return;
    }
    DosFiles* files = platform().files;
    if (files != nullptr &&
        files->read_file(handle, block, static_cast<uint16_t>(count)) == count) {
        // No terminator is added: data shorter than the old text and without a zero byte leaves
        // the old tail in place.
        std::memcpy(entry.text, block, count);
    }
    far_free(block);
}

std::string vformat_message(int n, va_list args) {
    const char* format = message_text(n);
    const std::string& compiled = compiled_message(n < 0 || n >= MESSAGE_COUNT ? 32 : n).text;
    // The arguments were passed for the compiled conversions; a replacement with %s where a number
    // was passed would read that number as a pointer.
    if (!same_conversions(format, compiled.c_str())) {
        format = compiled.c_str();
    }
    va_list measure;
    // The measuring call uses up its argument list, and the second vsnprintf needs it from the
    // start.
    va_copy(measure, args);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0) {
        return std::string();
    }
    // One byte more than the text, for the terminator that vsnprintf writes; the resize below
    // drops it.
    std::string out(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(length));
    return out;
}

std::string format_message(int n, ...) {
    va_list args;
    va_start(args, n);
    std::string out = vformat_message(n, args);
    va_end(args);
    return out;
}

void draw_message_box(int n, ...) {
    va_list args;
    va_start(args, n);
    std::string text = vformat_message(n, args);
    va_end(args);
    const MessageEntry& entry = message_entry(n);
    draw_box(screen_address, text.c_str(), (SCREEN_COLUMNS - entry.width) / 2,
             (SCREEN_ROWS - entry.height) / 2, config().inverse_colour);
}

}  // namespace pxr

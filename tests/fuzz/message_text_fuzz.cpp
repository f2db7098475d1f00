// Hostile TEXT resources: any number, any size, any bytes. Replacing a message never writes
// outside its entry, every entry stays a terminated text, and formatting it with the
// arguments of its compiled text never reaches a conversion those arguments do not fit.
#include <cstring>
#include <string>

#include "pxr/services/message_table.h"
#include "pxr/services/message_texts.h"
#include "tests/fuzz/fuzz_files.h"

using namespace pxr;
using namespace pxr::fuzzing;

namespace {

// The conversion characters of a compiled text, in order ("s", "uuu", ...).
std::string conversions_of(const std::string& text) {
    std::string out;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%') {
            continue;
        }
        size_t j = i + 1;
        while (j < text.size() && std::strchr("-+ #0123456789.l", text[j]) != nullptr) {
            ++j;
        }
        if (j < text.size() && text[j] != '%') {
            out.push_back(text[j]);
        }
        i = j;
    }
    return out;
}

// Formats entry n with arguments that fit its compiled text.
void format_with_compiled_arguments(int n) {
    std::string kinds = conversions_of(compiled_message(n).text);
    const char* name = "FILENAME.EXT";
    std::string out;
    if (kinds.empty()) {
        out = format_message(n);
    } else if (kinds == "s") {
        out = format_message(n, name);
    } else if (kinds == "u") {
        out = format_message(n, 7u);
    } else if (kinds == "c") {
        out = format_message(n, 'A');
    } else if (kinds == "uu") {
        out = format_message(n, 3u, 4u);
    } else if (kinds == "dd") {
        out = format_message(n, 3, 0);
    } else if (kinds == "suuu") {
        out = format_message(n, name, 1u, 2u, 3u);
    } else {
        return;  // a shape this target does not know: nothing to check
    }
    require(out.size() < 4096);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_platform();
    if (size < 1) {
        return 0;
    }
    static bool once = [] {
        reset_message_table();
        return true;
    }();
    (void)once;
    uint32_t number = data[0] < 0xF0 ? data[0] % MESSAGE_COUNT : data[0];
    size_t text_size = size - 1 > 0xFFFF ? 0xFFFF : size - 1;
    res_create("TEXTS.RES", "fuzz");
    uint16_t handle = res_open("TEXTS.RES");
    require(handle != 0);
    require(res_append(handle, "TEXT", number, static_cast<uint16_t>(text_size), data + 1));
    ResEntryHeader entry;
    uint32_t free_before = far_free_bytes();
    if (res_find(handle, "TEXT", number, &entry)) {
        replace_message_text(entry, handle);
    }
    res_close(handle);
    require(far_free_bytes() == free_before);
    for (int n = 0; n < MESSAGE_COUNT; ++n) {
        const MessageEntry& e = message_entry(n);
        require(e.text != nullptr);
        (void)std::strlen(message_text(n));
        format_with_compiled_arguments(n);
    }
    reset_message_table();
    return 0;
}

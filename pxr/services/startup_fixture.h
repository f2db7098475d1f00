// Test helpers for the start-up tests: resource files built byte by byte (so that damaged ones
// can be made too) and module resources bound to the built-in code.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/console.h"
#include "modules/module_image.h"
#include "pxr/services/config.h"
#include "pxr/services/message_table.h"
#include "pxr/services/resources.h"

namespace pxr::testing {

// The program-wide state a start-up leaves behind, made as it is when the program starts: no
// resources, the compiled texts, the default settings, no text screen found.
inline void reset_program_state() {
    reset_resources();
    reset_message_table();
    config() = default_config_block();
    screen_address = nullptr;
}

struct RawResource {
    std::string type;  // 4 characters
    uint32_t number = 0;
    std::vector<uint8_t> data;
};

inline void put_le(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// The bytes of a resource file; `count` overrides the stored resource count when not negative.
inline std::string resource_file(const std::vector<RawResource>& resources, int count = -1) {
    std::string out("VRAXRSRC");
    std::string description(65, '\0');
    std::memcpy(description.data(), "test", 4);
    out += description;
    put_le(out, count < 0 ? static_cast<uint32_t>(resources.size()) : count, 2);
    for (const RawResource& r : resources) {
        out += r.type.substr(0, 4);
        put_le(out, r.number, 4);
        put_le(out, static_cast<uint32_t>(r.data.size()), 2);
        out.append(r.data.begin(), r.data.end());
    }
    return out;
}

inline std::vector<uint8_t> bytes_of(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

inline RawResource init_resource(const std::vector<uint8_t>& payload = {}) {
    return {"INIT", 0, with_magic("VRAXINIT", build_module_image("INIT", 1, payload))};
}

inline RawResource screen_resource(const std::vector<uint8_t>& payload = {}) {
    return {"SCRD", 0, with_magic("VRAXSCRD", build_module_image("SCRD", 5, payload))};
}

inline RawResource filter_resource() {
    return {"CFLT", 0, with_magic("VRAXCFLT", build_module_image("CFLT", 1))};
}

inline RawResource format_resource(uint32_t number, const char* extension, const char* id = "GIF",
                                   const std::vector<uint8_t>& payload = {},
                                   const uint8_t key[8] = MODULE_KEY) {
    return {"IFMT", number,
            with_magic("VRAXIFMT", build_format_image(id, extension, "test format", key, payload))};
}

inline RawResource text_resource(uint32_t number, const std::string& text) {
    return {"TEXT", number, std::vector<uint8_t>(text.begin(), text.end())};
}

// The same resource with another magic (the first byte changed).
inline RawResource with_bad_magic(RawResource r) {
    r.data[0] = 'X';
    return r;
}

}  // namespace pxr::testing

// The body shared by the decoders' fuzz targets: any bytes as an image file, read from
// memory, header first and then every line; each delivered line is read whole, and every
// far block the decoder took must be back afterwards.
#pragma once

#include <cstddef>
#include <cstdint>

#include "modules/decode_formats.h"
#include "platform/real_memory.h"
#include "platform/testing/test_platform.h"

namespace pxr::fuzzing {

inline uint32_t line_bytes = 0;
inline uint32_t checksum = 0;

inline uint16_t read_whole_line(const uint8_t* line, uint16_t) {
    if (!in_real_memory(line, line_bytes) && line_bytes != 0) {
        __builtin_trap();
    }
    for (uint32_t i = 0; i < line_bytes; ++i) {
        checksum += line[i];
    }
    return 1;
}

inline int fuzz_decoder(DecodeFunction decode, const uint8_t* data, size_t size) {
    static TestPlatform* test_platform = new TestPlatform();
    (void)test_platform;
    if (size > 0xFFFFFFFFu) {
        return 0;
    }
    MemorySource header(data, static_cast<uint32_t>(size));
    ImageInfo info = {};
    if (decode(header, &info, nullptr) != RESULT_OK) {
        return 0;
    }
    uint32_t w = info.width;
    line_bytes = info.bits_per_pixel == 1 ? (w + 7) / 8 : info.bits_per_pixel > 8 ? 3 * w : w;
    MemorySource body(data, static_cast<uint32_t>(size));
    uint32_t free_before = far_free_bytes();
    decode(body, &info, read_whole_line);
    if (far_free_bytes() != free_before) {
        __builtin_trap();  // a far block of the decoder was not given back
    }
    return 0;
}

}  // namespace pxr::fuzzing

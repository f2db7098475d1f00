// The body shared by the decoders' fuzz targets: any bytes as an image file, read from
// memory, header first and then every line for a frame as the program prepares it; each
// delivered line is read whole, and every far block the decoder took must be back afterwards.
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

// What the program names for a 576 x 720 frame: every column and line of a smaller picture,
// an even sample of a larger one. Pictures held before delivery then keep only these.
struct FrameSample {
    uint16_t columns[576];
    uint16_t lines[720];
    FrameNeeds needs;
};

inline uint32_t sample_side(uint32_t side, uint32_t frame, uint16_t* out) {
    uint32_t n = side < frame ? side : frame;
    for (uint32_t i = 0; i < n; ++i) {
        out[i] = static_cast<uint16_t>(static_cast<uint64_t>(i) * side / n);
    }
    return n;
}

inline const FrameNeeds* frame_sample(const ImageInfo& info) {
    static FrameSample sample;
    sample.needs = {sample.columns, sample_side(info.width, 576, sample.columns), sample.lines,
                    sample_side(info.height, 720, sample.lines)};
    return &sample.needs;
}

inline int fuzz_decoder(DecodeFunction decode, const uint8_t* data, size_t size) {
    static TestPlatform* test_platform = new TestPlatform();
    (void)test_platform;
    if (size > 0xFFFFFFFFu) {
        return 0;
    }
    MemorySource header(data, static_cast<uint32_t>(size));
    ImageInfo info = {};
    if (decode_bytes(decode, header, &info, nullptr) != RESULT_OK) {
        return 0;
    }
    uint32_t w = info.width;
    line_bytes = info.bits_per_pixel == 1 ? (w + 7) / 8 : info.bits_per_pixel > 8 ? 3 * w : w;
    info.needs = frame_sample(info);
    MemorySource body(data, static_cast<uint32_t>(size));
    uint32_t free_before = far_free_bytes();
    decode_bytes(decode, body, &info, read_whole_line);
    if (far_free_bytes() != free_before) {
        __builtin_trap();  // a far block of the decoder was not given back
    }
    return 0;
}

}  // namespace pxr::fuzzing

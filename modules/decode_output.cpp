/*
 * Turns what a decoder learns from a header into ImageInfo, and its decoded lines into the form
 * the sink receives. A decoder calls one of the set functions first, because LineOutput takes its
 * width, pixel size and white index from the filled ImageInfo. It then writes each line into the
 * shared pixel buffer and emits it, which checks or packs the line before delivery. The file
 * entries at the end open the source and run a decoder with a sink, or without one for a query.
 */
#include "modules/decode_output.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pxr {

namespace {

bool is_black(const uint8_t* rgb) {
    return rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0;
}

bool is_white(const uint8_t* rgb) {
    return rgb[0] == 255 && rgb[1] == 255 && rgb[2] == 255;
}

void set_size(ImageInfo* info, uint32_t width, uint32_t height, uint16_t bits,
              uint16_t colour_bits) {
    const FrameNeeds* needs = info->needs;
    // Clears the palette too, so callers fill in colours only after this call; the caller's needs
    // pointer is carried across.
    std::memset(info, 0, sizeof(ImageInfo));
    info->needs = needs;
    info->colour_bits = colour_bits;
    info->width = static_cast<uint16_t>(width);
    info->height = static_cast<uint16_t>(height);
    info->bits_per_pixel = bits;
    // A 70-pixel row takes 9 bytes at 1 bit, 70 as indexes and 210 as RGB. Sizes past 16 bits are
    // held at 65535 instead of wrapping.
    uint32_t row = bits == 1 ? (width + 7) / 8 : bits > 8 ? width * 3 : width;
    info->row_bytes = static_cast<uint16_t>(row > 0xFFFF ? 0xFFFF : row);
}

}  // namespace

uint16_t picture_size_result(uint64_t width, uint64_t height) {
    if (width == 0 || height == 0) {
        return RESULT_FILE_ERROR;
    }
    return width > MAX_PICTURE_SIDE || height > MAX_PICTURE_SIDE ? RESULT_TOO_LARGE : RESULT_OK;
}

void set_palette_image(ImageInfo* info, uint32_t width, uint32_t height, const uint8_t* rgb,
                       uint32_t colours, uint16_t bits) {
    colours = colours > 256 ? 256 : colours;
    // The count is tested first, so the second entry is read only when there are exactly two.
    bool black_white = colours == 2 && ((is_black(rgb) && is_white(rgb + 3)) ||
                                        (is_white(rgb) && is_black(rgb + 3)));
    // Packed bits mean black and white; two other colours travel as index bytes.
    set_size(info, width, height, black_white ? 1 : bits < 2 ? 2 : bits, bits < 1 ? 1 : bits);
    std::memcpy(info->palette, rgb, colours * 3);
}

void set_grey_image(ImageInfo* info, uint32_t width, uint32_t height, uint16_t depth) {
    set_size(info, width, height, 8, depth);
    for (int i = 0; i < 256; ++i) {
        info->palette[i][0] = info->palette[i][1] = info->palette[i][2] = static_cast<uint8_t>(i);
    }
}

void set_rgb_image(ImageInfo* info, uint32_t width, uint32_t height, uint16_t depth) {
    set_size(info, width, height, 24, depth);
}

LineOutput::LineOutput(const ImageInfo& info, DecodeContext& context, uint32_t colours)
    : context_(context),
      width_(info.width),
      pixel_bytes_(info.bits_per_pixel > 8 ? 3 : 1),
      colours_(colours),
      white_index_(is_white(info.palette[1]) ? 1 : 0),
      one_bit_(info.bits_per_pixel == 1) {
    pixels_ = context_.take(width_ * pixel_bytes_);
    // A 1-bit image needs both buffers; if the second fails the first is returned, so ready() need
    // test only pixels_.
    if (pixels_ != nullptr && one_bit_) {
        packed_ = context_.take((width_ + 7) / 8);
        if (packed_ == nullptr) {
            context_.give_back(pixels_);
            pixels_ = nullptr;
        }
    }
    if (one_bit_) {
        colours_ = 2;
    }
}

LineOutput::~LineOutput() {
    context_.give_back(packed_);
    context_.give_back(pixels_);
}

// Index bytes of 0 and 1 into packed bits, eight at a time; false for any other index.
bool LineOutput::pack_bits() {
    // With white at index 0 this is 1, so indexes 0 1 1 0 0 0 0 0 become 10011111, or 0x9F.
    const uint8_t white_is_one = white_index_ == 1 ? 0 : 1;  // (index ^ this) & 1 is white
    uint8_t stray = 0;
    const uint8_t* p = pixels_;
    for (uint32_t x = 0; x < width_; x += 8, p += 8) {
        // The last group may be short: at width 70 the ninth byte holds 6 pixels and its low two
        // bits stay 0.
        const uint32_t count = std::min<uint32_t>(8, width_ - x);
        uint8_t byte = 0;
        for (uint32_t k = 0; k < count; ++k) {
            stray |= p[k] & 0xFE;
            byte = static_cast<uint8_t>(byte | (((p[k] ^ white_is_one) & 1) << (7 - k)));
        }
        packed_[x >> 3] = byte;
    }
    return stray == 0;
}

uint16_t LineOutput::emit(uint16_t index) {
    const uint8_t* line = pixels_;
    if (one_bit_) {
        if (!pack_bits()) {
            return RESULT_FILE_ERROR;
        }
        line = packed_;
    } else if (colours_ != 0 && colours_ < 256) {
        uint8_t highest = 0;
        for (uint32_t x = 0; x < width_; ++x) {
            highest = pixels_[x] > highest ? pixels_[x] : highest;
        }
        if (highest >= colours_) {
            return RESULT_FILE_ERROR;
        }
    }
    return context_.deliver(line, index);
}

uint16_t LineOutput::emit_packed(uint16_t index, const uint8_t* bits) {
    return context_.deliver(bits, index);
}

PictureBuffer::~PictureBuffer() {
    std::free(data_);
}

bool PictureBuffer::allocate(uint32_t row_bytes, uint32_t rows) {
    // Multiplied in 64 bits so that a large product cannot wrap below the limit. A buffer that
    // already holds a block refuses another, which would leak the first.
    uint64_t total = static_cast<uint64_t>(row_bytes) * rows;
    if (data_ != nullptr || total == 0 || total > MAX_PICTURE_BYTES) {
        return false;
    }
    data_ = static_cast<uint8_t*>(std::calloc(total, 1));
    row_bytes_ = row_bytes;
    return data_ != nullptr;
}

uint16_t decode_bytes(DecodeFunction decode, ByteSource& source, ImageInfo* info,
                      LineCallback callback) {
    FarMemory memory;
    CallbackSink sink(callback);
    DecodeContext context(source, memory, callback != nullptr ? &sink : nullptr);
    return decode(context, info);
}

uint16_t query_file(DecodeFunction decode, ImageInfo* info, const char* file_name) {
    FileSource source;
    if (!source.open(file_name)) {
        return RESULT_FILE_ERROR;
    }
    return decode_bytes(decode, source, info, nullptr);
}

uint16_t read_file_lines(DecodeFunction decode, ImageInfo* info, const char* file_name,
                         LineCallback callback) {
    FileSource source;
    if (!source.open(file_name)) {
        return RESULT_FILE_ERROR;
    }
    // A null callback is refused here because decode_bytes would take it as a request for the
    // header alone.
    return callback != nullptr ? decode_bytes(decode, source, info, callback) : RESULT_FILE_ERROR;
}

}  // namespace pxr

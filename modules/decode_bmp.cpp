// BMP decoding: Windows and OS/2 headers; 1, 2, 4, 8 bits with a palette; 16 and 32 bits with
// bit fields; 24 bits; RLE8 and RLE4; bottom-up and top-down files. Uncompressed files are
// read line by line with a seek per line; RLE files line by line in file order, bottom-up
// ones held by UprightLines (only the pixels the frame needs) until the top line is read.
// A 32-bit file with the 40-byte header and no bit fields has its fourth byte taken as alpha
// when any pixel's is not zero, as the common readers do (all zero: an unused byte).
#include <cstring>

#include "modules/decode_context.h"
#include "modules/decode_formats.h"
#include "modules/upright_lines.h"

namespace pxr {

namespace {

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t BI_ALPHABITFIELDS = 6;

struct BmpHeader {
    uint32_t data_offset = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool top_down = false;
    uint16_t bits = 0;
    uint32_t compression = BI_RGB;
    uint32_t masks[4] = {};  // red, green, blue, alpha
    uint8_t palette[256 * 3] = {};
    uint32_t colours = 0;
    uint32_t stride = 0;
    uint32_t header_size = 0;
};

bool bits_supported(const BmpHeader& h) {
    switch (h.compression) {
        case BI_RGB:
            return h.bits == 1 || h.bits == 2 || h.bits == 4 || h.bits == 8 || h.bits == 16 ||
                   h.bits == 24 || h.bits == 32;
        case BI_RLE8:
            return h.bits == 8;
        case BI_RLE4:
            return h.bits == 4;
        case BI_BITFIELDS:
        case BI_ALPHABITFIELDS:
            return h.bits == 16 || h.bits == 32;
        default:
            return false;
    }
}

void default_masks(BmpHeader& h) {
    if (h.compression != BI_RGB) {
        return;
    }
    uint32_t alpha = h.masks[3];
    if (h.bits == 16) {
        h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;
    } else if (h.bits == 32) {
        h.masks[0] = 0xFF0000, h.masks[1] = 0xFF00, h.masks[2] = 0xFF;
    }
    h.masks[3] = h.bits == 32 ? alpha : 0;
}

// The info header after the 14-byte file header; leaves the reader at the palette.
bool read_info_header(ByteReader& r, BmpHeader& h) {
    uint32_t header_size = r.u32();
    h.header_size = header_size;
    int32_t height = 0;
    if (header_size == 12) {
        h.width = r.u16();
        height = r.u16();
        r.u16();
        h.bits = r.u16();
    } else if (header_size >= 40 && header_size <= 124) {
        h.width = r.u32();
        height = static_cast<int32_t>(r.u32());
        r.u16();
        h.bits = r.u16();
        h.compression = r.u32();
        r.skip(12);  // image size, resolution
        h.colours = r.u32();
        r.u32();
        uint32_t mask_count = header_size >= 56 ? 4 : header_size >= 52 ? 3 : 0;
        if (header_size == 40 && h.compression == BI_BITFIELDS) {
            mask_count = 3;
        } else if (header_size == 40 && h.compression == BI_ALPHABITFIELDS) {
            mask_count = 4;
        }
        for (uint32_t i = 0; i < mask_count; ++i) {
            h.masks[i] = r.u32();
        }
        r.seek(14 + header_size + (header_size == 40 ? mask_count * 4 : 0));
    } else {
        return false;
    }
    if (r.failed() || height == INT32_MIN || static_cast<int32_t>(h.width) < 0) {
        return false;
    }
    h.top_down = height < 0;
    h.height = static_cast<uint32_t>(height < 0 ? -height : height);
    return header_size == 12 ? h.bits <= 24 : true;
}

bool read_palette(ByteReader& r, BmpHeader& h, uint32_t entry_bytes) {
    uint32_t limit = 1u << h.bits;
    if (h.colours == 0 || h.colours > limit) {
        h.colours = limit;
    }
    for (uint32_t i = 0; i < h.colours; ++i) {
        uint8_t e[4] = {};
        r.bytes(e, entry_bytes);
        h.palette[i * 3] = e[2];
        h.palette[i * 3 + 1] = e[1];
        h.palette[i * 3 + 2] = e[0];
    }
    return !r.failed();
}

uint16_t read_header(ByteReader& r, BmpHeader& h) {
    uint8_t magic[2] = {};
    r.bytes(magic, 2);
    r.skip(8);
    h.data_offset = r.u32();
    if (r.failed() || magic[0] != 'B' || magic[1] != 'M' || !read_info_header(r, h)) {
        return RESULT_FILE_ERROR;
    }
    bool core = r.source().position() == 26;
    uint16_t size = picture_size_result(h.width, h.height);
    if (!bits_supported(h) || size != RESULT_OK) {
        return size != RESULT_OK ? size : RESULT_FILE_ERROR;
    }
    default_masks(h);
    if (h.bits <= 8 && !read_palette(r, h, core ? 3 : 4)) {
        return RESULT_FILE_ERROR;
    }
    h.stride = static_cast<uint32_t>((static_cast<uint64_t>(h.width) * h.bits + 31) / 32 * 4);
    return RESULT_OK;
}

// A bit field value widened to 8 bits by repeating its bits, as most readers do.
uint8_t field_value(uint32_t pixel, uint32_t mask) {
    if (mask == 0) {
        return 0;
    }
    int shift = __builtin_ctz(mask);
    int width = __builtin_popcount(mask >> shift);
    uint32_t value = (pixel & mask) >> shift;
    if (width >= 8) {
        return static_cast<uint8_t>(value >> (width - 8));
    }
    uint32_t out = 0;
    int filled = 0;
    while (filled < 8) {
        out = (out << width) | value;
        filled += width;
    }
    return static_cast<uint8_t>(out >> (filled - 8));
}

void unpack_row(const BmpHeader& h, const uint8_t* row, uint8_t* out) {
    if (h.bits <= 8) {
        uint32_t per_byte = 8 / h.bits;
        uint32_t mask = (1u << h.bits) - 1;
        for (uint32_t x = 0; x < h.width; ++x) {
            uint32_t shift = 8 - h.bits * (x % per_byte + 1);
            out[x] = static_cast<uint8_t>((row[x / per_byte] >> shift) & mask);
        }
        return;
    }
    for (uint32_t x = 0; x < h.width; ++x, out += 3) {
        if (h.bits == 24) {
            out[0] = row[3 * x + 2], out[1] = row[3 * x + 1], out[2] = row[3 * x];
            continue;
        }
        const uint8_t* p = row + x * (h.bits / 8);
        uint32_t pixel = h.bits == 16 ? p[0] | (p[1] << 8)
                                      : p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
        uint32_t alpha = h.masks[3] != 0 ? field_value(pixel, h.masks[3]) : 255;
        for (int c = 0; c < 3; ++c) {
            out[c] = over_white(field_value(pixel, h.masks[c]), alpha);
        }
    }
}

// Whether any pixel of a 32-bit file has a fourth byte other than zero.
bool any_alpha_byte(ByteReader& r, const BmpHeader& h, uint8_t* row) {
    for (uint32_t y = 0; y < h.height; ++y) {
        if (!r.seek(h.data_offset + y * h.stride) || !r.bytes(row, h.stride)) {
            return false;
        }
        for (uint32_t x = 0; x < h.width; ++x) {
            if (row[4 * x + 3] != 0) {
                return true;
            }
        }
    }
    return false;
}

uint16_t read_uncompressed(ByteReader& r, BmpHeader& h, UprightLines& out) {
    uint64_t end = h.data_offset + static_cast<uint64_t>(h.stride) * h.height;
    if (end > r.source().size()) {
        return RESULT_FILE_ERROR;
    }
    uint8_t* row = out.context().take(h.stride);
    if (row == nullptr) {
        return RESULT_NO_MEMORY;
    }
    if (h.header_size == 40 && h.bits == 32 && h.compression == BI_RGB &&
        any_alpha_byte(r, h, row)) {
        h.masks[3] = 0xFF000000u;
    }
    uint16_t result = RESULT_OK;
    for (uint32_t y = 0; y < h.height && result == RESULT_OK; ++y) {
        uint32_t file_row = h.top_down ? y : h.height - 1 - y;
        if (!r.seek(h.data_offset + file_row * h.stride) || !r.bytes(row, h.stride)) {
            result = RESULT_FILE_ERROR;
            break;
        }
        unpack_row(h, row, out.stored_line());
        result = out.put(y);
    }
    out.context().give_back(row);
    return result;
}

// RLE8 / RLE4 line by line in file order. Pixels past the right or bottom edge are dropped
// (encoders that work over the padded row write runs into the padding); pixels the stream
// skips (deltas, lines ended early) are palette index 0.
class RleUnpacker {
  public:
    RleUnpacker(const BmpHeader& h, UprightLines& out)
        : four_(h.compression == BI_RLE4), width_(h.width), height_(h.height), out_(out) {
        std::memset(out_.stored_line(), 0, width_);
    }

    // RESULT_OK, the delivery's result, or RESULT_FILE_ERROR for a damaged or truncated stream.
    uint16_t unpack(ByteReader& r) {
        for (;;) {
            int count = r.next(), value = r.next();
            if (count < 0 || value < 0) {
                return y_ >= height_ ? result_ : RESULT_FILE_ERROR;
            }
            if (count > 0) {
                for (int i = 0; i < count; ++i) {
                    put(four_ ? (i & 1 ? value & 15 : value >> 4) : value);
                }
            } else if (value == 0) {
                x_ = 0;
                if (!move_down(1)) {
                    return result_;
                }
            } else if (value == 1) {
                move_down(height_);
                return result_;
            } else if (value == 2) {
                x_ += r.u8();
                uint32_t down = r.u8();
                if (r.failed()) {
                    return RESULT_FILE_ERROR;
                }
                if (!move_down(down)) {
                    return result_;
                }
            } else if (!absolute(r, value)) {
                return RESULT_FILE_ERROR;
            }
        }
    }

  private:
    bool absolute(ByteReader& r, int count) {
        uint32_t bytes = four_ ? (count + 1) / 2 : count;
        uint8_t data[256];
        if (!r.bytes(data, bytes + (bytes & 1))) {
            return false;
        }
        for (int i = 0; i < count; ++i) {
            put(four_ ? (i & 1 ? data[i / 2] & 15 : data[i / 2] >> 4) : data[i]);
        }
        return true;
    }

    void put(int index) {
        if (x_ < width_ && y_ < height_) {
            out_.stored_line()[x_] = static_cast<uint8_t>(index);
        }
        ++x_;
    }

    // Hands over the current line and the next ones up to `lines` in all; false when the
    // delivery stopped.
    bool move_down(uint32_t lines) {
        for (uint32_t i = 0; i < lines && y_ < height_ && result_ == RESULT_OK; ++i) {
            result_ = out_.put(y_++);
            std::memset(out_.stored_line(), 0, width_);
        }
        return result_ == RESULT_OK;
    }

    bool four_;
    uint32_t width_, height_;
    UprightLines& out_;
    uint32_t x_ = 0, y_ = 0;
    uint16_t result_ = RESULT_OK;
};

uint16_t read_rle(ByteReader& r, const BmpHeader& h, UprightLines& out) {
    if (!r.seek(h.data_offset)) {
        return RESULT_FILE_ERROR;
    }
    uint16_t result = RleUnpacker(h, out).unpack(r);
    return result == RESULT_OK ? out.finish() : result;
}

}  // namespace

uint16_t decode_bmp(DecodeContext& context, ImageInfo* info) {
    ByteSource& source = context.source();
    ByteReader r(source);
    BmpHeader h;
    uint16_t header = read_header(r, h);
    if (header != RESULT_OK) {
        return header;
    }
    if (h.bits <= 8) {
        set_palette_image(info, h.width, h.height, h.palette, h.colours, h.bits);
    } else {
        set_rgb_image(info, h.width, h.height, h.bits == 32 ? 24 : h.bits);
    }
    if (!context.reads_lines()) {
        return RESULT_OK;
    }
    // RLE lines come in file order: a bottom-up file is upside down until its top line.
    bool rle = h.compression == BI_RLE8 || h.compression == BI_RLE4;
    UprightLines out(*info, context, h.bits <= 8 ? h.colours : 0,
                     rle && !h.top_down ? 4 : ORIENTATION_UPRIGHT, true);
    if (!out.ready()) {
        return RESULT_NO_MEMORY;
    }
    return rle ? read_rle(r, h, out) : read_uncompressed(r, h, out);
}

}  // namespace pxr

// TGA decoding: colour-mapped (8-bit indexes, 15/16/24/32-bit map entries), true colour (15,
// 16, 24, 32 bits) and grey (8 bits, or 16 with alpha), raw or RLE, with either vertical
// origin and either horizontal direction; alpha is composited over white when the descriptor
// says it is there. Uncompressed bottom-up files are read with a seek per line; RLE files
// line by line as the packets fill them, bottom-up ones held by UprightLines (only the pixels
// the frame needs) until the top line is read.
#include <cstring>

#include "modules/decode_context.h"
#include "modules/decode_formats.h"
#include "modules/upright_lines.h"

namespace pxr {

namespace {

struct TgaHeader {
    uint8_t type = 0;  // 1 mapped, 2 true colour, 3 grey; +8 for RLE
    uint32_t width = 0, height = 0;
    uint32_t depth = 0;  // bits per stored pixel
    bool top_down = false;
    bool right_to_left = false;
    bool alpha = false;
    uint32_t data_offset = 0;
    uint8_t palette[256 * 3] = {};
    uint32_t colours = 0;
    uint32_t map_first = 0;
};

uint32_t base_type(const TgaHeader& h) {
    return h.type & 7;
}

bool rle(const TgaHeader& h) {
    return (h.type & 8) != 0;
}

uint32_t pixel_bytes(const TgaHeader& h) {
    return (h.depth + 7) / 8;
}

// A 15/16-bit (5-5-5), 24 or 32-bit BGR(A) value as RGB, with alpha composited when used.
void colour_of(const uint8_t* p, uint32_t bytes, bool alpha, uint8_t* rgb) {
    if (bytes == 2) {
        uint32_t v = p[0] | (p[1] << 8);
        uint32_t c[3] = {(v >> 10) & 31, (v >> 5) & 31, v & 31};
        for (int i = 0; i < 3; ++i) {
            rgb[i] = static_cast<uint8_t>((c[i] << 3) | (c[i] >> 2));
        }
        return;
    }
    uint32_t a = bytes == 4 && alpha ? p[3] : 255;
    rgb[0] = over_white(p[2], a);
    rgb[1] = over_white(p[1], a);
    rgb[2] = over_white(p[0], a);
}

bool read_colour_map(ByteReader& r, TgaHeader& h, uint32_t length, uint32_t entry_bits) {
    uint32_t entry_bytes = (entry_bits + 7) / 8;
    if (entry_bytes < 2 || entry_bytes > 4 || h.map_first + length > 256) {
        return false;
    }
    h.colours = h.map_first + length;
    for (uint32_t i = 0; i < length; ++i) {
        uint8_t e[4] = {};
        if (!r.bytes(e, entry_bytes)) {
            return false;
        }
        colour_of(e, entry_bytes, entry_bytes == 4 && h.alpha, &h.palette[3 * (h.map_first + i)]);
    }
    return true;
}

bool form_supported(const TgaHeader& h) {
    switch (base_type(h)) {
        case 1:
            return h.depth == 8;
        case 2:
            return h.depth == 15 || h.depth == 16 || h.depth == 24 || h.depth == 32;
        case 3:
            return h.depth == 8 || h.depth == 16;
        default:
            return false;
    }
}

bool read_header(ByteReader& r, TgaHeader& h) {
    uint32_t id_length = r.u8();
    uint32_t map_type = r.u8();
    h.type = r.u8();
    h.map_first = r.u16();
    uint32_t map_length = r.u16();
    uint32_t map_bits = r.u8();
    r.skip(4);  // origin
    h.width = r.u16();
    h.height = r.u16();
    h.depth = r.u8();
    uint32_t descriptor = r.u8();
    if (r.failed() || (h.type & ~8u) == 0 || h.type > 11 || !form_supported(h) ||
        picture_size_result(h.width, h.height) != RESULT_OK || map_type > 1) {
        return false;
    }
    h.top_down = (descriptor & 0x20) != 0;
    h.right_to_left = (descriptor & 0x10) != 0;
    h.alpha = (descriptor & 0x0F) != 0;
    r.skip(id_length);
    if (map_type == 1 && base_type(h) == 1) {
        if (!read_colour_map(r, h, map_length, map_bits)) {
            return false;
        }
    } else if (map_type == 1) {
        r.skip(map_length * ((map_bits + 7) / 8));
    } else if (base_type(h) == 1) {
        return false;
    }
    h.data_offset = r.source().position();
    return !r.failed();
}

// Stored pixels of one line into the delivery form.
void convert_line(const TgaHeader& h, const uint8_t* stored, uint8_t* out) {
    uint32_t bytes = pixel_bytes(h);
    for (uint32_t i = 0; i < h.width; ++i) {
        uint32_t x = h.right_to_left ? h.width - 1 - i : i;
        const uint8_t* p = stored + x * bytes;
        if (base_type(h) == 2) {
            colour_of(p, bytes, h.alpha, out + 3 * i);
        } else {
            out[i] = bytes == 2 && h.alpha ? over_white(p[0], p[1]) : p[0];  // grey, alpha
        }
    }
}

// RLE packets may run from one line into the next: each line goes out as it fills.
uint16_t read_rle(ByteReader& r, const TgaHeader& h, uint8_t* stored, UprightLines& out) {
    uint32_t bytes = pixel_bytes(h);
    uint32_t line_bytes = h.width * bytes;
    uint32_t y = 0, at = 0;
    while (y < h.height) {
        int header = r.next();
        if (header < 0) {
            return RESULT_FILE_ERROR;
        }
        uint32_t count = (static_cast<uint32_t>(header) & 0x7F) + 1;
        bool run = (header & 0x80) != 0;
        uint8_t pixel[4] = {};
        if (run && !r.bytes(pixel, bytes)) {
            return RESULT_FILE_ERROR;
        }
        for (uint32_t i = 0; i < count && y < h.height; ++i) {
            if (!run && !r.bytes(pixel, bytes)) {
                return RESULT_FILE_ERROR;
            }
            std::memcpy(stored + at, pixel, bytes);
            at += bytes;
            if (at == line_bytes) {
                at = 0;
                convert_line(h, stored, out.stored_line());
                uint16_t result = out.put(y++);
                if (result != RESULT_OK) {
                    return result;
                }
            }
        }
    }
    return out.finish();
}

uint16_t read_raw(ByteReader& r, const TgaHeader& h, uint8_t* stored, UprightLines& out) {
    uint32_t line_bytes = h.width * pixel_bytes(h);
    if (h.data_offset + static_cast<uint64_t>(line_bytes) * h.height > r.source().size()) {
        return RESULT_FILE_ERROR;
    }
    for (uint32_t y = 0; y < h.height; ++y) {
        uint32_t file_row = h.top_down ? y : h.height - 1 - y;
        if (!r.seek(h.data_offset + file_row * line_bytes) || !r.bytes(stored, line_bytes)) {
            return RESULT_FILE_ERROR;
        }
        convert_line(h, stored, out.stored_line());
        uint16_t result = out.put(y);
        if (result != RESULT_OK) {
            return result;
        }
    }
    return RESULT_OK;
}

}  // namespace

uint16_t decode_tga(DecodeContext& context, ImageInfo* info) {
    ByteSource& source = context.source();
    ByteReader r(source);
    TgaHeader h;
    if (!read_header(r, h)) {
        return RESULT_FILE_ERROR;
    }
    if (base_type(h) == 1) {
        set_palette_image(info, h.width, h.height, h.palette, h.colours, 8);
    } else if (base_type(h) == 3) {
        set_grey_image(info, h.width, h.height);
    } else {
        set_rgb_image(info, h.width, h.height);
    }
    if (!context.reads_lines()) {
        return RESULT_OK;
    }
    // RLE lines come in file order: a bottom-up file is upside down until its top line.
    UprightLines out(*info, context, base_type(h) == 1 ? h.colours : 0,
                     rle(h) && !h.top_down ? 4 : ORIENTATION_UPRIGHT, true);
    uint8_t* stored = out.ready() ? out.context().take(h.width * pixel_bytes(h)) : nullptr;
    if (stored == nullptr) {
        return RESULT_NO_MEMORY;
    }
    uint16_t result = rle(h) ? read_rle(r, h, stored, out) : read_raw(r, h, stored, out);
    out.context().give_back(stored);
    return result;
}

}  // namespace pxr

// PBM, PGM and PPM decoding, plain (P1 to P3) and raw (P4 to P6), with any maxval up to
// 65535 (two bytes per raw sample above 255), samples scaled to 0..255. The colour depth
// reported for the label is the maxval's (8 colours for a PPM of maxval 1).
#include "modules/decode_context.h"
#include "modules/decode_formats.h"

namespace pxr {

namespace {

constexpr uint32_t MAX_MAXVAL = 65535;
// Sides are read up to this (anything above MAX_PICTURE_SIDE is too large to print).
constexpr uint32_t MAX_SIDE_NUMBER = 99999999;

struct PnmHeader {
    int kind = 0;  // 1 to 6
    uint32_t width = 0, height = 0, maxval = 1;
};

bool is_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Skips white space and comments; returns the first other character, or -1 at the end.
int next_significant(ByteReader& r) {
    for (;;) {
        int c = r.next();
        if (c == '#') {
            while (c >= 0 && c != '\n' && c != '\r') {
                c = r.next();
            }
        }
        if (c < 0 || !is_space(c)) {
            return c;
        }
    }
}

// A decimal number no larger than limit; the character after it is consumed.
bool read_number(ByteReader& r, uint32_t limit, uint32_t* value) {
    int c = next_significant(r);
    if (c < '0' || c > '9') {
        return false;
    }
    uint32_t v = 0;
    for (; c >= '0' && c <= '9'; c = r.next()) {
        v = v * 10 + static_cast<uint32_t>(c - '0');
        if (v > limit) {
            return false;
        }
    }
    *value = v;
    return c < 0 || is_space(c) || c == '#';
}

uint16_t read_header(ByteReader& r, PnmHeader& h) {
    if (r.next() != 'P') {
        return RESULT_FILE_ERROR;
    }
    h.kind = r.next() - '0';
    if (h.kind < 1 || h.kind > 6 || !read_number(r, MAX_SIDE_NUMBER, &h.width) ||
        !read_number(r, MAX_SIDE_NUMBER, &h.height)) {
        return RESULT_FILE_ERROR;
    }
    bool bitmap = h.kind == 1 || h.kind == 4;
    if (!bitmap && (!read_number(r, MAX_MAXVAL, &h.maxval) || h.maxval == 0)) {
        return RESULT_FILE_ERROR;
    }
    return picture_size_result(h.width, h.height);
}

// Bits that hold a sample up to maxval.
uint16_t sample_bits(uint32_t maxval) {
    uint16_t bits = 1;
    while (bits < 16 && (1u << bits) <= maxval) {
        ++bits;
    }
    return bits;
}

uint8_t scaled(uint32_t value, uint32_t maxval) {
    return static_cast<uint8_t>(maxval == 255 ? value : (value * 255 + maxval / 2) / maxval);
}

// One line of samples (1 per pixel for PBM and PGM, 3 for PPM) into out, scaled to 8 bits;
// PBM samples stay 0 (white) and 1 (black) as palette indexes.
bool read_plain_line(ByteReader& r, const PnmHeader& h, uint32_t samples, uint8_t* out) {
    for (uint32_t i = 0; i < samples; ++i) {
        if (h.kind == 1) {
            int c = next_significant(r);
            if (c != '0' && c != '1') {
                return false;
            }
            out[i] = static_cast<uint8_t>(c - '0');
            continue;
        }
        uint32_t v = 0;
        if (!read_number(r, h.maxval, &v)) {
            return false;
        }
        out[i] = scaled(v, h.maxval);
    }
    return true;
}

bool read_raw_line(ByteReader& r, const PnmHeader& h, uint32_t samples, uint8_t* raw,
                   uint8_t* out) {
    if (h.kind == 4) {
        if (!r.bytes(raw, (h.width + 7) / 8)) {
            return false;
        }
        for (uint32_t x = 0; x < h.width; ++x) {
            out[x] = (raw[x >> 3] >> (7 - (x & 7))) & 1;
        }
        return true;
    }
    bool wide = h.maxval > 255;
    if (!r.bytes(raw, samples * (wide ? 2 : 1))) {
        return false;
    }
    for (uint32_t i = 0; i < samples; ++i) {
        uint32_t v = wide ? (raw[2 * i] << 8) | raw[2 * i + 1] : raw[i];
        if (v > h.maxval) {
            return false;
        }
        out[i] = scaled(v, h.maxval);
    }
    return true;
}

uint16_t read_lines(ByteReader& r, const PnmHeader& h, LineOutput& out) {
    uint32_t samples = h.width * (h.kind == 3 || h.kind == 6 ? 3 : 1);
    uint32_t raw_bytes = h.kind == 4 ? (h.width + 7) / 8 : samples * (h.maxval > 255 ? 2 : 1);
    uint8_t* raw = h.kind >= 4 ? out.context().take(raw_bytes) : nullptr;
    if (h.kind >= 4 && raw == nullptr) {
        return RESULT_NO_MEMORY;
    }
    uint16_t result = RESULT_OK;
    for (uint32_t y = 0; y < h.height && result == RESULT_OK; ++y) {
        bool ok = h.kind >= 4 ? read_raw_line(r, h, samples, raw, out.pixels())
                              : read_plain_line(r, h, samples, out.pixels());
        result = ok ? out.emit(static_cast<uint16_t>(y)) : RESULT_FILE_ERROR;
    }
    out.context().give_back(raw);
    return result;
}

}  // namespace

uint16_t decode_pnm(DecodeContext& context, ImageInfo* info) {
    ByteSource& source = context.source();
    ByteReader r(source);
    PnmHeader h;
    uint16_t header = read_header(r, h);
    if (header != RESULT_OK) {
        return header;
    }
    static const uint8_t WHITE_BLACK[6] = {255, 255, 255, 0, 0, 0};
    if (h.kind == 1 || h.kind == 4) {
        set_palette_image(info, h.width, h.height, WHITE_BLACK, 2, 1);
    } else if (h.kind == 2 || h.kind == 5) {
        set_grey_image(info, h.width, h.height, sample_bits(h.maxval));
    } else {
        set_rgb_image(info, h.width, h.height, static_cast<uint16_t>(3 * sample_bits(h.maxval)));
    }
    if (!context.reads_lines()) {
        return RESULT_OK;
    }
    LineOutput out(*info, context, h.kind == 1 || h.kind == 4 ? 2 : 0);
    return out.ready() ? read_lines(r, h, out) : RESULT_NO_MEMORY;
}

}  // namespace pxr

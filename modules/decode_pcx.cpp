// PCX decoding: 1, 2, 4 or 8 bits per plane in up to 4 planes (monochrome, CGA, EGA 16-colour
// planes, 256 colours with the palette at the end of the file, 24-bit RGB in three planes).
// The RLE stream is decoded continuously, so a run may carry on into the next line.
#include <cstring>

#include "modules/decode_context.h"
#include "modules/decode_formats.h"

namespace pxr {

namespace {

constexpr uint32_t HEADER_SIZE = 128;
constexpr uint32_t END_PALETTE_SIZE = 769;

struct PcxHeader {
    uint32_t bits = 0;    // per pixel in one plane
    uint32_t planes = 0;  // colour planes
    uint32_t bytes_per_line = 0;
    uint32_t width = 0, height = 0;
    bool rle = false;
    bool rgb = false;
    uint8_t palette[256 * 3] = {};
    uint32_t colours = 0;
};

bool form_supported(const PcxHeader& h) {
    if (h.bits == 8) {
        return h.planes == 1 || h.planes == 3 || h.planes == 4;
    }
    // The header holds 16 colours; only 8-bit pictures keep a palette of 256 at the end.
    uint32_t depth = h.bits * h.planes;
    return (h.bits == 1 || h.bits == 2 || h.bits == 4) && h.planes >= 1 &&
           (depth <= 4 || depth == 8);
}

// 256-colour files keep their palette after a 12 byte at the end; without it a grey ramp.
void read_end_palette(ByteReader& r, PcxHeader& h) {
    uint32_t size = r.source().size();
    uint8_t marker = 0;
    bool found = size >= HEADER_SIZE + END_PALETTE_SIZE && r.seek(size - END_PALETTE_SIZE) &&
                 r.bytes(&marker, 1) && marker == 12 && r.bytes(h.palette, 768);
    if (!found) {
        for (uint32_t i = 0; i < 256; ++i) {
            h.palette[3 * i] = h.palette[3 * i + 1] = h.palette[3 * i + 2] =
                static_cast<uint8_t>(i);
        }
    }
    h.colours = 256;
}

void choose_palette(ByteReader& r, PcxHeader& h, const uint8_t* header) {
    uint32_t depth = h.bits * h.planes;
    if (depth == 8) {
        read_end_palette(r, h);
        return;
    }
    h.colours = 1u << depth;
    std::memcpy(h.palette, header + 16, h.colours * 3);
    bool blank = std::memcmp(h.palette, h.palette + 3, 3) == 0;
    if (depth == 1 && blank) {
        static const uint8_t BLACK_WHITE[6] = {0, 0, 0, 255, 255, 255};
        std::memcpy(h.palette, BLACK_WHITE, 6);
    }
}

uint16_t read_header(ByteReader& r, PcxHeader& h) {
    uint8_t header[HEADER_SIZE];
    if (!r.bytes(header, HEADER_SIZE) || header[0] != 0x0A || header[2] > 1) {
        return RESULT_FILE_ERROR;
    }
    auto word = [&](int at) { return static_cast<uint32_t>(header[at] | (header[at + 1] << 8)); };
    h.rle = header[2] == 1;
    h.bits = header[3];
    h.planes = header[65];
    h.bytes_per_line = word(66);
    uint32_t xmin = word(4), ymin = word(6), xmax = word(8), ymax = word(10);
    if (xmax < xmin || ymax < ymin || !form_supported(h)) {
        return RESULT_FILE_ERROR;
    }
    h.width = xmax - xmin + 1;
    h.height = ymax - ymin + 1;
    uint16_t size = picture_size_result(h.width, h.height);
    if (size != RESULT_OK) {
        return size;
    }
    if (h.bytes_per_line < (h.width * h.bits + 7) / 8) {
        return RESULT_FILE_ERROR;
    }
    h.rgb = h.bits == 8 && h.planes >= 3;
    if (!h.rgb) {
        choose_palette(r, h, header);
    }
    return r.seek(HEADER_SIZE) ? RESULT_OK : RESULT_FILE_ERROR;
}

// The RLE (or plain) byte stream of the picture.
class PcxStream {
  public:
    PcxStream(ByteReader& r, bool rle) : r_(r), rle_(rle) {}
    bool read(uint8_t* out, uint32_t count) {
        if (!rle_) {
            return r_.bytes(out, count);
        }
        uint32_t i = 0;
        while (i < count) {
            if (run_ == 0) {
                if (!next_run()) {
                    return false;
                }
                continue;  // a run of 0 carries nothing
            }
            out[i++] = value_;
            --run_;
        }
        return true;
    }

  private:
    // A byte with both top bits set counts a run of the byte after it; any other is itself.
    bool next_run() {
        int c = r_.next();
        run_ = 1;
        if (c >= 0 && (c & 0xC0) == 0xC0) {
            run_ = static_cast<uint32_t>(c & 0x3F);
            c = r_.next();
        }
        value_ = static_cast<uint8_t>(c);
        return c >= 0;
    }

    ByteReader& r_;
    bool rle_;
    uint32_t run_ = 0;
    uint8_t value_ = 0;
};

// One scan line (all planes) into palette indexes or RGB.
void convert_line(const PcxHeader& h, const uint8_t* raw, uint8_t* out) {
    if (h.rgb) {
        for (uint32_t x = 0; x < h.width; ++x) {
            for (uint32_t c = 0; c < 3; ++c) {
                out[3 * x + c] = raw[c * h.bytes_per_line + x];
            }
        }
        return;
    }
    uint32_t per_byte = 8 / h.bits, mask = (1u << h.bits) - 1;
    for (uint32_t x = 0; x < h.width; ++x) {
        uint32_t shift = 8 - h.bits * (x % per_byte + 1), index = 0;
        for (uint32_t p = 0; p < h.planes; ++p) {
            uint32_t v = (raw[p * h.bytes_per_line + x / per_byte] >> shift) & mask;
            index |= v << (p * h.bits);
        }
        out[x] = static_cast<uint8_t>(index);
    }
}

uint16_t read_lines(ByteReader& r, const PcxHeader& h, LineOutput& out) {
    uint32_t raw_bytes = h.bytes_per_line * h.planes;
    uint8_t* raw = out.context().take(raw_bytes);
    if (raw == nullptr) {
        return RESULT_NO_MEMORY;
    }
    PcxStream stream(r, h.rle);
    uint16_t result = RESULT_OK;
    for (uint32_t y = 0; y < h.height && result == RESULT_OK; ++y) {
        if (!stream.read(raw, raw_bytes)) {
            result = RESULT_FILE_ERROR;
            break;
        }
        convert_line(h, raw, out.pixels());
        result = out.emit(static_cast<uint16_t>(y));
    }
    out.context().give_back(raw);
    return result;
}

}  // namespace

uint16_t decode_pcx(DecodeContext& context, ImageInfo* info) {
    ByteSource& source = context.source();
    ByteReader r(source);
    PcxHeader h;
    uint16_t header = read_header(r, h);
    if (header != RESULT_OK) {
        return header;
    }
    if (h.rgb) {
        set_rgb_image(info, h.width, h.height);
    } else {
        set_palette_image(info, h.width, h.height, h.palette, h.colours,
                          static_cast<uint16_t>(h.bits * h.planes));
    }
    if (!context.reads_lines()) {
        return RESULT_OK;
    }
    LineOutput out(*info, context, h.rgb ? 0 : h.colours);
    return out.ready() ? read_lines(r, h, out) : RESULT_NO_MEMORY;
}

}  // namespace pxr

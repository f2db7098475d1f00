// Writes 61_LJFT.RES: LJFT 1, the LaserJet soft font of the picture labels, as the PCL that
// downloads it: the 64-byte font descriptor ("\e)s64W"), then for every character its code
// ("\e*c#E") and its class-1 character descriptor with the bitmap rows ("\e(s#W").
//
//   mkpiece_font [--font FILE.pcf.gz] DIR
//
// The glyphs come from an X11 bitmap font in PCF form (by default the 12-point sans-serif of
// the 100-dpi X fonts, 17 pixels high: about 4 points when its pixels are 300-dpi dots). Its
// capitals, 12 dots high, leave the first label line, whose baseline is 20 dots under the
// frame, 6 dots clear of the frame's bottom rule, as the PostScript labels are; its
// descenders stay above the next row of frames under the second line.
// The downloaded font carries a name of our own. The space is left out: the pitch in the
// descriptor advances over it. Two codes get glyphs of our own that the labels of host names
// need: A0h an ellipsis (three of the font's periods; a no-break space is printed as a space)
// and ADh an outlined box, the placeholder for a character the font has not (a soft hyphen is
// printed as a hyphen).
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/resfile.h"
#include "platform/host_platform.h"

namespace {

constexpr const char* DEFAULT_FONT = "/usr/share/fonts/X11/100dpi/helvR12-ISO8859-1.pcf.gz";
constexpr const char* FONT_NAME = "PixorelLabel4pt";  // at most 16 characters
constexpr uint16_t SYMBOL_SET_LATIN1 = 14;            // "0N": 0 * 32 + 'N' - 64

// ---------------------------------------------------------------- reading PCF

constexpr uint32_t PCF_PROPERTIES = 1 << 0;
constexpr uint32_t PCF_ACCELERATORS = 1 << 1;
constexpr uint32_t PCF_METRICS = 1 << 2;
constexpr uint32_t PCF_BITMAPS = 1 << 3;
constexpr uint32_t PCF_BDF_ENCODINGS = 1 << 5;
constexpr uint32_t PCF_BDF_ACCELERATORS = 1 << 8;
constexpr uint32_t PCF_BYTE_MASK = 1 << 2;
constexpr uint32_t PCF_BIT_MASK = 1 << 3;
constexpr uint32_t PCF_COMPRESSED_METRICS = 0x100;

struct Glyph {
    int left = 0, right = 0, advance = 0, ascent = 0, descent = 0;
    std::vector<uint8_t> rows;  // (right - left + 7) / 8 bytes a row, most significant bit left
    int width() const { return right - left; }
    int height() const { return ascent + descent; }
};

struct BitmapFont {
    std::map<int, Glyph> glyphs;  // by character code
    int ascent = 0, descent = 0;  // of the design: accented capitals may reach above it
    int pixel_size = 0;           // the nominal size (PIXEL_SIZE), 0 when not given
};

class PcfReader {
  public:
    explicit PcfReader(std::vector<uint8_t> data) : data_(std::move(data)) {}

    bool read(BitmapFont* font) {
        if (data_.size() < 8 || std::memcmp(data_.data(), "\1fcp", 4) != 0) {
            return fail("not a PCF font");
        }
        uint32_t count = u32(4, false);
        std::map<uint32_t, uint32_t> offsets;
        for (uint32_t i = 0; i < count; ++i) {
            offsets[u32(8 + i * 16, false)] = u32(8 + i * 16 + 12, false);
        }
        if (!offsets.count(PCF_METRICS) || !offsets.count(PCF_BITMAPS) ||
            !offsets.count(PCF_BDF_ENCODINGS)) {
            return fail("metrics, bitmaps or encodings missing");
        }
        uint32_t accelerators =
            offsets.count(PCF_BDF_ACCELERATORS) ? PCF_BDF_ACCELERATORS : PCF_ACCELERATORS;
        if (!offsets.count(accelerators)) {
            return fail("font ascent and descent missing");
        }
        read_accelerators(offsets[accelerators], font);
        if (offsets.count(PCF_PROPERTIES)) {
            read_pixel_size(offsets[PCF_PROPERTIES], font);
        }
        std::vector<Glyph> glyphs;
        return read_metrics(offsets[PCF_METRICS], &glyphs) &&
               read_bitmaps(offsets[PCF_BITMAPS], &glyphs) &&
               read_encodings(offsets[PCF_BDF_ENCODINGS], glyphs, font) && ok_;
    }

  private:
    bool fail(const char* what) {
        std::fprintf(stderr, "mkpiece_font: %s\n", what);
        ok_ = false;
        return false;
    }

    bool in_range(size_t at, size_t n) {
        if (at + n > data_.size()) {
            ok_ = false;
            return false;
        }
        return true;
    }
    uint32_t u32(size_t at, bool msb) {
        if (!in_range(at, 4)) {
            return 0;
        }
        const uint8_t* p = &data_[at];
        return msb ? (uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3])
                   : (uint32_t{p[3]} << 24 | p[2] << 16 | p[1] << 8 | p[0]);
    }
    int s16(size_t at, bool msb) {
        if (!in_range(at, 2)) {
            return 0;
        }
        const uint8_t* p = &data_[at];
        return static_cast<int16_t>(msb ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]));
    }
    int u8(size_t at) { return in_range(at, 1) ? data_[at] : 0; }

    // After the format word: eight flag bytes, then the font's ascent and descent.
    void read_accelerators(uint32_t at, BitmapFont* font) {
        bool msb = (u32(at, false) & PCF_BYTE_MASK) != 0;
        font->ascent = static_cast<int32_t>(u32(at + 12, msb));
        font->descent = static_cast<int32_t>(u32(at + 16, msb));
    }

    // Properties: count, then (name offset, is-string byte, value) each, padding to four
    // bytes, the size of the strings and the strings.
    void read_pixel_size(uint32_t at, BitmapFont* font) {
        bool msb = (u32(at, false) & PCF_BYTE_MASK) != 0;
        uint32_t count = u32(at + 4, msb);
        size_t props = at + 8;
        size_t strings = props + 9 * count + ((count & 3) != 0 ? 4 - (count & 3) : 0) + 4;
        for (uint32_t i = 0; i < count && ok_; ++i) {
            size_t name = strings + u32(props + 9 * i, msb);
            bool is_string = u8(props + 9 * i + 4) != 0;
            std::string text;
            for (size_t c = name; in_range(c, 1) && data_[c] != 0 && text.size() < 64; ++c) {
                text.push_back(static_cast<char>(data_[c]));
            }
            if (!is_string && text == "PIXEL_SIZE") {
                font->pixel_size = static_cast<int32_t>(u32(props + 9 * i + 5, msb));
            }
        }
    }

    bool read_metrics(uint32_t at, std::vector<Glyph>* glyphs) {
        uint32_t format = u32(at, false);
        bool msb = (format & PCF_BYTE_MASK) != 0;
        bool compressed = (format & PCF_COMPRESSED_METRICS) != 0;
        uint32_t count = compressed ? static_cast<uint16_t>(s16(at + 4, msb)) : u32(at + 4, msb);
        size_t p = at + (compressed ? 6 : 8);
        for (uint32_t i = 0; i < count && ok_; ++i) {
            Glyph g;
            if (compressed) {
                g.left = u8(p) - 0x80;
                g.right = u8(p + 1) - 0x80;
                g.advance = u8(p + 2) - 0x80;
                g.ascent = u8(p + 3) - 0x80;
                g.descent = u8(p + 4) - 0x80;
                p += 5;
            } else {
                g.left = s16(p, msb);
                g.right = s16(p + 2, msb);
                g.advance = s16(p + 4, msb);
                g.ascent = s16(p + 6, msb);
                g.descent = s16(p + 8, msb);
                p += 12;
            }
            glyphs->push_back(g);
        }
        return ok_ || fail("metrics cut off");
    }

    bool read_bitmaps(uint32_t at, std::vector<Glyph>* glyphs) {
        uint32_t format = u32(at, false);
        bool msb = (format & PCF_BYTE_MASK) != 0;
        bool msb_bits = (format & PCF_BIT_MASK) != 0;
        uint32_t pad = 1u << (format & 3);
        uint32_t count = u32(at + 4, msb);
        if (count != glyphs->size()) {
            return fail("bitmap count differs from metrics count");
        }
        size_t data_at = at + 8 + 4 * count + 16;
        for (uint32_t i = 0; i < count && ok_; ++i) {
            Glyph& g = (*glyphs)[i];
            size_t start = data_at + u32(at + 8 + 4 * i, msb);
            int width = std::max(g.width(), 0);
            size_t stride = (width + 8 * pad - 1) / (8 * pad) * pad;
            size_t out_stride = (width + 7) / 8;
            for (int y = 0; y < g.height() && ok_; ++y) {
                for (size_t b = 0; b < out_stride; ++b) {
                    uint8_t v = static_cast<uint8_t>(u8(start + y * stride + b));
                    g.rows.push_back(msb_bits ? v : reverse_bits(v));
                }
            }
        }
        return ok_ || fail("bitmaps cut off");
    }

    bool read_encodings(uint32_t at, const std::vector<Glyph>& glyphs, BitmapFont* font) {
        uint32_t format = u32(at, false);
        bool msb = (format & PCF_BYTE_MASK) != 0;
        int min2 = s16(at + 4, msb), max2 = s16(at + 6, msb);
        int min1 = s16(at + 8, msb), max1 = s16(at + 10, msb);
        if (min1 != 0 || max1 != 0) {
            return fail("not a single-byte font");
        }
        for (int code = min2; code <= max2 && ok_; ++code) {
            auto index = static_cast<uint16_t>(s16(at + 14 + 2 * (code - min2), msb));
            if (index != 0xFFFF && index < glyphs.size()) {
                font->glyphs[code] = glyphs[index];
            }
        }
        return ok_ || fail("encodings cut off");
    }

    static uint8_t reverse_bits(uint8_t v) {
        uint8_t r = 0;
        for (int i = 0; i < 8; ++i) {
            r = static_cast<uint8_t>(r << 1 | ((v >> i) & 1));
        }
        return r;
    }

    std::vector<uint8_t> data_;
    bool ok_ = true;
};

bool read_gzip_file(const std::string& path, std::vector<uint8_t>* out) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    uint8_t chunk[16384];
    int n;
    while ((n = gzread(file, chunk, sizeof chunk)) > 0) {
        out->insert(out->end(), chunk, chunk + n);
    }
    bool ok = n == 0;
    gzclose(file);
    return ok;
}

// ---------------------------------------------------------------- glyphs of our own

constexpr int ELLIPSIS_CODE = 0xA0;
constexpr int PLACEHOLDER_CODE = 0xAD;

void set_dot(Glyph& g, int x, int y) {
    int stride = (g.width() + 7) / 8;
    g.rows[static_cast<size_t>(y * stride + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
}

bool dot_at(const Glyph& g, int x, int y) {
    int stride = (g.width() + 7) / 8;
    return (g.rows[static_cast<size_t>(y * stride + x / 8)] & (0x80 >> (x % 8))) != 0;
}

// Three periods, each where the pen would put it.
Glyph ellipsis_from(const Glyph& period) {
    Glyph g;
    g.left = period.left;
    g.right = period.left + 2 * period.advance + period.width();
    g.advance = 3 * period.advance;
    g.ascent = period.ascent;
    g.descent = period.descent;
    g.rows.assign(static_cast<size_t>((g.width() + 7) / 8 * g.height()), 0);
    for (int k = 0; k < 3; ++k) {
        for (int y = 0; y < period.height(); ++y) {
            for (int x = 0; x < period.width(); ++x) {
                if (dot_at(period, x, y)) {
                    set_dot(g, k * period.advance + x, y);
                }
            }
        }
    }
    return g;
}

// An outlined box as high as the capitals and 3/5 as wide, its lines as thick as the capital
// I's stem.
Glyph placeholder_box(const BitmapFont& font) {
    int cap = font.glyphs.count('H') ? font.glyphs.at('H').ascent : font.ascent;
    int stroke = font.glyphs.count('I') ? std::max(1, font.glyphs.at('I').width()) : 1;
    int width = std::max(3 * stroke, cap * 3 / 5);
    Glyph g;
    g.left = 1;
    g.right = 1 + width;
    g.advance = width + 2;
    g.ascent = cap;
    g.descent = 0;
    g.rows.assign(static_cast<size_t>((width + 7) / 8 * cap), 0);
    for (int y = 0; y < cap; ++y) {
        for (int x = 0; x < width; ++x) {
            if (y < stroke || y >= cap - stroke || x < stroke || x >= width - stroke) {
                set_dot(g, x, y);
            }
        }
    }
    return g;
}

void add_label_glyphs(BitmapFont* font) {
    if (font->glyphs.count('.') && font->glyphs.at('.').width() > 0) {
        font->glyphs[ELLIPSIS_CODE] = ellipsis_from(font->glyphs.at('.'));
    }
    font->glyphs[PLACEHOLDER_CODE] = placeholder_box(*font);
}

// ---------------------------------------------------------------- writing PCL

void put_u16(std::vector<uint8_t>& out, int value) {
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    out.push_back(static_cast<uint8_t>(value & 0xFF));
}

void put_text(std::vector<uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}

bool printable(int code) {
    return (code > 32 && code < 127) || (code >= 160 && code <= 255);
}

// The cell encloses every glyph sent; the height is the design size (17 dots, 4 points).
std::vector<uint8_t> font_descriptor(const BitmapFont& font) {
    int space = font.glyphs.count(' ') ? font.glyphs.at(' ').advance : font.ascent / 3;
    int cell_width = 0, cell_ascent = 0, cell_descent = 0, first = 255, last = 0;
    for (const auto& [code, g] : font.glyphs) {
        if (printable(code)) {
            cell_width = std::max(cell_width, std::max(g.width(), g.advance));
            cell_ascent = std::max(cell_ascent, g.ascent);
            cell_descent = std::max(cell_descent, g.descent);
            first = std::min(first, code);
            last = std::max(last, code);
        }
    }
    int x_height = font.glyphs.count('x') ? font.glyphs.at('x').ascent : font.ascent / 2;
    int cap_height = font.glyphs.count('H') ? font.glyphs.at('H').ascent : font.ascent;
    int height = font.pixel_size > 0 ? font.pixel_size : font.ascent + font.descent;
    std::vector<uint8_t> d;
    put_u16(d, 64);                          // descriptor size
    d.push_back(0);                          // format: bitmap font
    d.push_back(1);                          // font type: 8 bits, codes 32-127 and 160-255
    d.push_back(0);                          // style, high byte
    d.push_back(0);                          // reserved
    put_u16(d, cell_ascent);                 // baseline, from the top of the cell
    put_u16(d, cell_width);                  // cell width
    put_u16(d, cell_ascent + cell_descent);  // cell height
    d.push_back(0);                          // portrait
    d.push_back(1);                          // proportional spacing
    put_u16(d, SYMBOL_SET_LATIN1);           // symbol set
    put_u16(d, space * 4);                   // pitch, in quarter dots
    put_u16(d, height * 4);                  // height, in quarter dots
    put_u16(d, x_height * 4);                // x-height, in quarter dots
    d.push_back(0);                          // width type: normal
    d.push_back(0);                          // style: upright
    d.push_back(0);                          // stroke weight: medium
    d.push_back(0);                          // typeface, low byte
    d.push_back(0);                          // typeface, high byte
    d.push_back(0);                          // serif style: sans serif
    d.push_back(2);                          // quality: letter
    d.push_back(0);                          // placement
    d.push_back(static_cast<uint8_t>(-3));   // underline 3 dots below the baseline
    d.push_back(2);                          // underline thickness
    put_u16(d, height * 4);                  // text height
    put_u16(d, space * 4);                   // text width
    put_u16(d, first);
    put_u16(d, last);
    d.push_back(0);              // pitch, extended
    d.push_back(0);              // height, extended
    put_u16(d, cap_height * 4);  // cap height
    for (int i = 0; i < 4; ++i) {
        d.push_back(0);  // font number
    }
    std::string name = FONT_NAME;
    name.resize(16, ' ');
    put_text(d, name);
    return d;
}

std::vector<uint8_t> character_download(int code, const Glyph& g) {
    std::vector<uint8_t> c = {4, 0, 14, 1, 0, 0};  // LaserJet format, class 1, portrait
    put_u16(c, g.left);
    put_u16(c, g.ascent);
    put_u16(c, g.width());
    put_u16(c, g.height());
    put_u16(c, g.advance * 4);
    c.insert(c.end(), g.rows.begin(), g.rows.end());
    std::vector<uint8_t> out;
    put_text(out, "\x1b*c" + std::to_string(code) + "E");
    put_text(out, "\x1b(s" + std::to_string(c.size()) + "W");
    out.insert(out.end(), c.begin(), c.end());
    return out;
}

std::vector<uint8_t> soft_font(const BitmapFont& font) {
    std::vector<uint8_t> out;
    put_text(out, "\x1b)s64W");
    std::vector<uint8_t> descriptor = font_descriptor(font);
    out.insert(out.end(), descriptor.begin(), descriptor.end());
    for (const auto& [code, g] : font.glyphs) {
        if (printable(code) && g.width() > 0 && g.height() > 0) {
            std::vector<uint8_t> c = character_download(code, g);
            out.insert(out.end(), c.begin(), c.end());
        }
    }
    return out;
}

bool write_piece(const std::string& path, const std::vector<uint8_t>& data) {
    uint16_t handle = 0;
    bool ok = data.size() <= 0xFFFF && pxr::res_create(path.c_str(), "Pixorel label font") &&
              (handle = pxr::res_open(path.c_str())) != 0 &&
              pxr::res_append(handle, "LJFT", 1, static_cast<uint16_t>(data.size()), data.data());
    if (handle != 0) {
        pxr::res_close(handle);
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::string font_path = DEFAULT_FONT, directory;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--font" && i + 1 < argc) {
            font_path = argv[++i];
        } else if (directory.empty() && !arg.empty() && arg[0] != '-') {
            directory = arg;
        } else {
            directory.clear();
            break;
        }
    }
    if (directory.empty()) {
        std::fprintf(stderr,
                     "usage: mkpiece_font [--font FILE.pcf.gz] DIR\n"
                     "  writes 61_LJFT.RES (LJFT 1, the label soft font)\n");
        return 2;
    }
    std::vector<uint8_t> pcf;
    BitmapFont font;
    if (!read_gzip_file(font_path, &pcf)) {
        std::fprintf(stderr, "mkpiece_font: cannot read %s\n", font_path.c_str());
        return 1;
    }
    PcfReader reader(std::move(pcf));
    if (!reader.read(&font)) {
        return 1;
    }
    add_label_glyphs(&font);
    pxr::install_host_platform();
    std::string path = directory + "/61_LJFT.RES";
    if (!write_piece(path, soft_font(font))) {
        std::fprintf(stderr, "mkpiece_font: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}

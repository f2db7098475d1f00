// Writes test pictures that are too large to commit or that no common encoder writes, for
// the decoders' tests and the end-to-end tests:
//
//   make_test_picture png WIDTH HEIGHT FILE [interlaced] [rgb]
//       a 1-bit grey PNG: a checkerboard of 10 x 10 squares, black in the top left one
//       (square column x * 10 / WIDTH, square row y * 10 / HEIGHT); compressed, it takes a
//       few hundred kilobytes even at 25,200 x 33,300 pixels; interlaced (Adam7), it is
//       written pass by pass without holding the picture; rgb, an 8-bit RGB picture of
//       smooth ramps instead (every channel a plane in x and y) stored with the Paeth filter,
//       which leaves nothing to store but makes it as slow to decode as a photograph of its
//       size
//   make_test_picture gif WIDTH HEIGHT FILE [bands|noise] [clear|deferred]
//       a GIF of four greys (0, 85, 170, 255): four vertical bands (index x * 4 / WIDTH) or
//       noise; its LZW code table is filled to all 4,096 codes before each clear code, or
//       (deferred) filled once and then used as it stands to the end without a clear code
//
// Sides may be 1 to 2^31 - 1 for PNG (a file larger than its format's readers may take is
// the point of some tests), 1 to 65,535 for GIF.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

bool parse_side(const char* text, uint32_t limit, uint32_t* side) {
    char* end = nullptr;
    unsigned long value = std::strtoul(text, &end, 10);
    if (end == text || *end != '\0' || value == 0 || value > limit) {
        return false;
    }
    *side = static_cast<uint32_t>(value);
    return true;
}

bool black_square(uint64_t x, uint64_t y, uint32_t width, uint32_t height) {
    return ((x * 10 / width) + (y * 10 / height)) % 2 == 0;
}

// One row of the checkerboard (packed bits) or of the ramps (RGB).
void picture_row(uint32_t y, uint32_t width, uint32_t height, bool rgb,
                 std::vector<png_byte>& row) {
    std::memset(row.data(), 0, row.size());
    for (uint32_t x = 0; x < width; ++x) {
        if (rgb) {
            png_byte* p = &row[3 * static_cast<size_t>(x)];
            p[0] = static_cast<png_byte>(x + y);
            p[1] = static_cast<png_byte>(2 * x + 3 * y);
            p[2] = static_cast<png_byte>(x + 5 * y);
        } else if (!black_square(x, y, width, height)) {
            row[x / 8] |= static_cast<png_byte>(0x80 >> (x % 8));
        }
    }
}

bool write_png(uint32_t width, uint32_t height, const char* path, bool interlaced, bool rgb) {
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(rgb ? 3 * static_cast<size_t>(width) : (width + 7) / 8);
    bool ok = info != nullptr;
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
        png_set_IHDR(png, info, width, height, rgb ? 8 : 1,
                     rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY,
                     interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, rgb ? PNG_FILTER_PAETH : PNG_FILTER_NONE);
        png_set_compression_level(png, 1);
        png_write_info(png, info);
        // Every pass takes the whole picture's rows, of which libpng keeps its own pixels.
        int passes = interlaced ? png_set_interlace_handling(png) : 1;
        for (int pass = 0; pass < passes; ++pass) {
            for (uint32_t y = 0; y < height; ++y) {
                // Checkerboard rows change only at a square's edge.
                if (rgb || y == 0 || y * 10ull / height != (y - 1) * 10ull / height) {
                    picture_row(y, width, height, rgb, row);
                }
                png_write_row(png, row.data());
            }
        }
        png_write_end(png, info);
    } else {
        ok = false;
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && ok;
}

// LZW codes packed least significant bit first, as GIF stores them.
class CodeWriter {
  public:
    void put(uint32_t code, int bits) {
        pending_ |= code << filled_;
        filled_ += bits;
        while (filled_ >= 8) {
            bytes_.push_back(static_cast<uint8_t>(pending_ & 0xFF));
            pending_ >>= 8;
            filled_ -= 8;
        }
    }
    std::vector<uint8_t> finish() {
        if (filled_ > 0) {
            bytes_.push_back(static_cast<uint8_t>(pending_));
        }
        return bytes_;
    }

  private:
    std::vector<uint8_t> bytes_;
    uint32_t pending_ = 0;
    int filled_ = 0;
};

// LZW of 2-bit pixels (minimum code size 2): every code up to 4,095 is assigned before the
// table is cleared (or, deferred, kept full to the end).
std::vector<uint8_t> compress(const std::vector<uint8_t>& pixels, bool deferred) {
    constexpr uint32_t CLEAR = 4, END = 5, FIRST = 6, LAST = 4095;
    CodeWriter out;
    std::map<std::pair<uint32_t, uint8_t>, uint32_t> table;
    int bits = 3;
    uint32_t next = FIRST;
    bool full = false;
    out.put(CLEAR, bits);
    uint32_t current = pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
        auto key = std::make_pair(current, pixels[i]);
        auto found = table.find(key);
        if (found != table.end()) {
            current = found->second;
            continue;
        }
        out.put(current, bits);
        current = pixels[i];
        if (full) {
            continue;
        }
        table[key] = next++;
        if (next > (1u << bits) && bits < 12) {
            ++bits;
        }
        if (next > LAST && deferred) {
            full = true;
        } else if (next > LAST) {
            out.put(CLEAR, bits);
            table.clear();
            bits = 3;
            next = FIRST;
        }
    }
    out.put(current, bits);
    out.put(END, bits);
    return out.finish();
}

void put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

bool write_gif(uint32_t width, uint32_t height, const char* path, bool noise, bool deferred) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
    uint32_t seed = 12345;
    for (size_t i = 0; i < pixels.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        pixels[i] = noise ? static_cast<uint8_t>((seed >> 16) & 3)
                          : static_cast<uint8_t>((i % width) * 4 / width);
    }
    std::vector<uint8_t> file = {'G', 'I', 'F', '8', '9', 'a'};
    put16(file, width);
    put16(file, height);
    file.insert(file.end(), {0x81, 0, 0});  // a global table of 4 entries
    for (uint8_t grey : {0, 85, 170, 255}) {
        file.insert(file.end(), {grey, grey, grey});
    }
    file.insert(file.end(), {0x2C, 0, 0, 0, 0});
    put16(file, width);
    put16(file, height);
    file.insert(file.end(), {0, 2});  // no local table; minimum code size 2
    std::vector<uint8_t> data = compress(pixels, deferred);
    for (size_t at = 0; at < data.size(); at += 255) {
        size_t count = std::min<size_t>(255, data.size() - at);
        file.push_back(static_cast<uint8_t>(count));
        file.insert(file.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                    data.begin() + static_cast<std::ptrdiff_t>(at + count));
    }
    file.insert(file.end(), {0, 0x3B});
    FILE* out = std::fopen(path, "wb");
    if (out == nullptr) {
        return false;
    }
    bool ok = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    return std::fclose(out) == 0 && ok;
}

void usage() {
    std::fprintf(stderr,
                 "usage: make_test_picture png WIDTH HEIGHT FILE [interlaced] [rgb]\n"
                 "       make_test_picture gif WIDTH HEIGHT FILE [bands|noise] [clear|deferred]\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        usage();
        return 2;
    }
    std::string kind = argv[1];
    uint32_t limit = kind == "gif" ? 0xFFFF : 0x7FFFFFFF;
    uint32_t width = 0, height = 0;
    if (!parse_side(argv[2], limit, &width) || !parse_side(argv[3], limit, &height)) {
        usage();
        return 2;
    }
    bool ok = false;
    if (kind == "png" && argc <= 7) {
        bool interlaced = false, rgb = false;
        for (int i = 5; i < argc; ++i) {
            std::string option = argv[i];
            interlaced = interlaced || option == "interlaced";
            rgb = rgb || option == "rgb";
            if (option != "interlaced" && option != "rgb") {
                usage();
                return 2;
            }
        }
        ok = write_png(width, height, argv[4], interlaced, rgb);
    } else if (kind == "gif" && argc <= 7) {
        std::string content = argc > 5 ? argv[5] : "bands";
        std::string clearing = argc > 6 ? argv[6] : "clear";
        if ((content != "bands" && content != "noise") ||
            (clearing != "clear" && clearing != "deferred")) {
            usage();
            return 2;
        }
        ok = write_gif(width, height, argv[4], content == "noise", clearing == "deferred");
    } else {
        usage();
        return 2;
    }
    if (!ok) {
        std::fprintf(stderr, "make_test_picture: cannot write %s\n", argv[4]);
    }
    return ok ? 0 : 1;
}

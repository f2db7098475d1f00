// TIFF decoding through libtiff, reading through the byte source. One-sample strip images of
// 1 to 8 bits (black or white is zero, or a palette) and 16-bit grey are read scan line by
// scan line and keep their form; everything else goes through libtiff's RGBA reader in bands
// of lines, alpha composited over white. Floating-point grey and RGB strips (32 or 64 bits)
// are read scan line by scan line too, 0.0 to 1.0 becoming 0 to 255; RGB ones stored in three
// planes are read a band of strips at a time, one strip of each plane, and put together line
// by line. Every form is delivered upright by its orientation tag.
#include <tiffio.h>

#include <cstdarg>
#include <cstring>

#include "modules/decode_context.h"
#include "modules/decode_formats.h"
#include "modules/upright_lines.h"

namespace pxr {

namespace {

// Opening a file wraps the byte source in libtiff callbacks, then the tags are reduced to one form
// record that later steps read but do not change. That record settles the reported size and depth,
// and it picks between two readers, one by scan line and one by RGBA band. Both readers fill the
// stored-line buffer of the same upright-lines object, hand it on with the stored row number in
// rising order, and finish it only after the last row. Without a callback the work stops once the
// image is described.
constexpr tmsize_t MAX_TIFF_ALLOCATION = 64 << 20;
constexpr uint32_t BAND_BYTES = 1u << 20;

// A size that is zero, negative or above 0x7FFFFFFF reads nothing and returns 0, so the cast to 32
// bits cannot cut a length short.
tmsize_t read_proc(thandle_t handle, void* buffer, tmsize_t size) {
    auto* source = static_cast<ByteSource*>(handle);
    return size > 0 && size <= 0x7FFFFFFF ? source->read(buffer, static_cast<uint32_t>(size)) : 0;
}

tmsize_t write_proc(thandle_t, void*, tmsize_t) {
    return -1;
}

// Offsets are unsigned 64-bit, so a backward seek arrives as a huge number and the addition wraps
// to the right place: position 100 with offset -20 gives 80. A step before the start wraps to a
// value above 0xFFFFFFFF and is refused, as is a target the source itself rejects.
toff_t seek_proc(thandle_t handle, toff_t offset, int whence) {
    auto* source = static_cast<ByteSource*>(handle);
    uint64_t base = whence == SEEK_CUR   ? source->position()
                    : whence == SEEK_END ? source->size()
                                         : 0;
    uint64_t target = base + offset;
    if (target > 0xFFFFFFFFu || !source->seek(static_cast<uint32_t>(target))) {
        return static_cast<toff_t>(-1);
    }
    return target;
}

// The byte source belongs to the caller of decode_tiff, so closing the TIFF leaves it alone.
int close_proc(thandle_t) {
    return 0;
}

toff_t size_proc(thandle_t handle) {
    return static_cast<ByteSource*>(handle)->size();
}

// Returning 0 tells libtiff that the file cannot be mapped, which keeps it on read_proc and
// seek_proc.
int map_proc(thandle_t, void**, toff_t*) {
    return 0;
}

void unmap_proc(thandle_t, void*, toff_t) {}

// Messages are not shown: a failure is reported as a file error by the caller.
int quiet(TIFF*, void*, const char*, const char*, va_list) {
    // A non-zero return marks the message as handled, so libtiff does not pass it on to its global
    // handler.
    return 1;
}

// The limit and the handlers go in through the options because opening already reads the header
// and may allocate or complain. The options can be freed straight after the open, even a failed
// one; a non-null result must be closed by the caller.
TIFF* open_tiff(ByteSource& source) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) {
        return nullptr;
    }
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, MAX_TIFF_ALLOCATION);
    TIFFOpenOptionsSetErrorHandlerExtR(options, quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quiet, nullptr);
    TIFF* tif = TIFFClientOpenExt("image", "rm", &source, read_proc, write_proc, seek_proc,
                                  close_proc, size_proc, map_proc, unmap_proc, options);
    TIFFOpenOptionsFree(options);
    return tif;
}

struct TiffForm {
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, samples = 0, photometric = 0;
    uint16_t orientation = 1;
    bool scanlines = false;  // read with TIFFReadScanline
    bool floating = false;   // IEEE floating-point samples
    bool planes = false;     // floating-point RGB in three planes, read strip by strip
    uint8_t palette[256 * 3] = {};
    uint32_t colours = 0;
};

// Colour maps are 16-bit; a few old writers stored 8-bit values.
void read_colour_map(TIFF* tif, TiffForm& f) {
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    f.colours = 1u << f.bits;
    // Without a colour map the palette route is given up by clearing scanlines, and describe then
    // tries the RGBA reader instead.
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue)) {
        f.scanlines = false;
        return;
    }
    // One entry of 256 or more in any channel marks the whole map as 16-bit. Then 65535 becomes
    // 255 and 32768 becomes 128, rounded to nearest; otherwise values are taken as they are.
    bool eight_bit = true;
    for (uint32_t i = 0; i < f.colours; ++i) {
        eight_bit = eight_bit && red[i] < 256 && green[i] < 256 && blue[i] < 256;
    }
    auto narrow = [eight_bit](uint32_t v) {
        return static_cast<uint8_t>(eight_bit ? v : (v * 255 + 32767) / 65535);
    };
    for (uint32_t i = 0; i < f.colours; ++i) {
        f.palette[3 * i] = narrow(red[i]);
        f.palette[3 * i + 1] = narrow(green[i]);
        f.palette[3 * i + 2] = narrow(blue[i]);
    }
}

// Floating-point samples: grey or RGB, in strips; RGB samples together or in three planes.
bool describe_floating(TIFF* tif, TiffForm& f, bool grey, uint32_t width, uint32_t height,
                       ImageInfo* info) {
    uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    bool rgb = f.photometric == PHOTOMETRIC_RGB && f.samples == 3;
    f.planes = rgb && planar == PLANARCONFIG_SEPARATE;
    f.scanlines = !TIFFIsTiled(tif) && (planar == PLANARCONFIG_CONTIG || f.planes) &&
                  (f.bits == 32 || f.bits == 64) && ((grey && f.samples == 1) || rgb);
    if (f.scanlines && rgb) {
        set_rgb_image(info, width, height, static_cast<uint16_t>(3 * f.bits));
    } else if (f.scanlines) {
        set_grey_image(info, width, height, f.bits);
    }
    return f.scanlines;
}

// RESULT_OK with ImageInfo filled, or the header's fault.
uint16_t describe(TIFF* tif, TiffForm& f, ImageInfo* info) {
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &f.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &f.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &f.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &f.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &f.orientation);
    uint16_t format = SAMPLEFORMAT_UINT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    f.floating = format == SAMPLEFORMAT_IEEEFP;
    uint16_t size = picture_size_result(f.width, f.height);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &f.photometric) || size != RESULT_OK) {
        return size != RESULT_OK ? size : RESULT_FILE_ERROR;
    }
    f.orientation = f.orientation >= 1 && f.orientation <= 8 ? f.orientation : 1;
    bool swap = orientation_swaps_sides(f.orientation);
    uint32_t width = swap ? f.height : f.width, height = swap ? f.width : f.height;
    bool grey = f.photometric == PHOTOMETRIC_MINISBLACK || f.photometric == PHOTOMETRIC_MINISWHITE;
    if (f.floating) {
        return describe_floating(tif, f, grey, width, height, info) ? RESULT_OK : RESULT_FILE_ERROR;
    }
    bool small = f.bits == 1 || f.bits == 2 || f.bits == 4 || f.bits == 8;
    f.scanlines =
        f.samples == 1 && !TIFFIsTiled(tif) &&
        ((grey && (small || f.bits == 16)) || (f.photometric == PHOTOMETRIC_PALETTE && small));
    if (f.scanlines && f.photometric == PHOTOMETRIC_PALETTE) {
        read_colour_map(tif, f);
    }
    if (f.scanlines && f.photometric == PHOTOMETRIC_PALETTE) {
        set_palette_image(info, width, height, f.palette, f.colours, f.bits);
    } else if (f.scanlines && f.bits == 1) {
        static const uint8_t BLACK_WHITE[6] = {0, 0, 0, 255, 255, 255};
        f.colours = 2;
        set_palette_image(info, width, height, BLACK_WHITE, 2, 1);
    } else if (f.scanlines) {
        set_grey_image(info, width, height, f.bits);
    } else {
        char message[1024];
        if (!TIFFRGBAImageOK(tif, message)) {
            return RESULT_FILE_ERROR;
        }
        set_rgb_image(info, width, height);
    }
    return RESULT_OK;
}

// Floating-point samples, 0.0 (black) to 1.0 (white) and clamped to that range, as bytes.
void convert_floating(const TiffForm& f, const uint8_t* raw, uint8_t* out, bool inverted) {
    uint32_t count = f.width * f.samples;
    for (uint32_t i = 0; i < count; ++i) {
        double v = 0.0;
        if (f.bits == 32) {
            float single = 0.0f;
            // Copied bytewise, so the raw line needs no particular alignment; libtiff has already
            // put the samples in the machine's byte order.
            std::memcpy(&single, raw + 4 * i, 4);
            v = single;
        } else {
            std::memcpy(&v, raw + 8 * i, 8);
        }
        v = v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0;  // NaN too becomes 0
        // Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5, stored as 128.
        out[i] = static_cast<uint8_t>((inverted ? 1.0 - v : v) * 255.0 + 0.5);
    }
}

// One scan line into palette indexes (1-bit: 1 = white) or grey levels, or RGB for floats.
void convert_scanline(const TiffForm& f, const uint8_t* raw, uint8_t* out) {
    bool inverted = f.photometric == PHOTOMETRIC_MINISWHITE;
    bool grey = f.photometric != PHOTOMETRIC_PALETTE;
    if (f.floating) {
        convert_floating(f, raw, out, inverted);
        return;
    }
    if (f.bits == 16) {
        const auto* wide = reinterpret_cast<const uint16_t*>(raw);
        for (uint32_t x = 0; x < f.width; ++x) {
            uint32_t v = (wide[x] * 255u + 32767) / 65535;
            out[x] = static_cast<uint8_t>(inverted ? 255 - v : v);
        }
        return;
    }
    uint32_t per_byte = 8 / f.bits, mask = (1u << f.bits) - 1;
    for (uint32_t x = 0; x < f.width; ++x) {
        // Pixels are packed from the high bits down. With 4 bits, pixel 0 is shifted by 4 and
        // pixel 1 by 0.
        uint32_t v = (raw[x / per_byte] >> (8 - f.bits * (x % per_byte + 1))) & mask;
        // For 1-bit white-is-zero data this turns a stored 0 into index 1, the white entry of the
        // palette set in describe.
        v = grey && inverted ? mask - v : v;
        // Grey levels are spread over the full range, so a 4-bit 7 becomes 7 * 255 / 15 = 119.
        // Palette indexes and 1-bit values stay unscaled.
        out[x] = static_cast<uint8_t>(grey && f.bits > 1 ? v * 255 / mask : v);
    }
}

uint16_t read_scanlines(TIFF* tif, const TiffForm& f, UprightLines& out) {
    tmsize_t size = TIFFScanlineSize(tif);
    if (size <= 0 || size < static_cast<tmsize_t>(
                                (static_cast<uint64_t>(f.width) * f.bits * f.samples + 7) / 8)) {
        return RESULT_FILE_ERROR;
    }
    uint8_t* raw = out.context().take(static_cast<uint32_t>(size));
    if (raw == nullptr) {
        return RESULT_NO_MEMORY;
    }
    uint16_t result = RESULT_OK;
    for (uint32_t y = 0; y < f.height && result == RESULT_OK; ++y) {
        if (TIFFReadScanline(tif, raw, y, 0) < 0) {
            result = RESULT_FILE_ERROR;
            break;
        }
        convert_scanline(f, raw, out.stored_line());
        result = out.put(y);
    }
    out.context().give_back(raw);
    return result == RESULT_OK ? out.finish() : result;
}

// The strips of one band of lines, one per plane, and one line of their samples together.
struct PlaneBand {
    explicit PlaneBand(DecodeContext& c) : context(c) {}
    ~PlaneBand() { context.give_back(line); }
    PlaneBand(const PlaneBand&) = delete;
    PlaneBand& operator=(const PlaneBand&) = delete;
    DecodeContext& context;
    PictureBuffer strips;  // row p: plane p's strip
    uint8_t* line = nullptr;
};

// Floating-point RGB in three planes: each band of RowsPerStrip lines is read as one strip of
// every plane, then its lines are put together pixel by pixel.
uint16_t read_planes(TIFF* tif, const TiffForm& f, UprightLines& out) {
    uint32_t rows = f.height;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rows);
    rows = rows == 0 || rows > f.height ? f.height : rows;
    uint32_t sample_bytes = f.bits / 8;
    uint64_t plane_line = static_cast<uint64_t>(f.width) * sample_bytes;
    uint32_t bands = (f.height + rows - 1) / rows;
    if (TIFFNumberOfStrips(tif) < bands * 3 || plane_line * rows > MAX_PICTURE_BYTES / 3) {
        return TIFFNumberOfStrips(tif) < bands * 3 ? RESULT_FILE_ERROR : RESULT_NO_MEMORY;
    }
    uint32_t strip_bytes = static_cast<uint32_t>(plane_line * rows);
    PlaneBand band(out.context());
    band.line = band.context.take(static_cast<uint32_t>(plane_line * 3));
    if (band.line == nullptr || !band.strips.allocate(strip_bytes, 3)) {
        return RESULT_NO_MEMORY;
    }
    for (uint32_t b = 0; b < bands; ++b) {
        uint32_t lines = b + 1 < bands ? rows : f.height - b * rows;
        tmsize_t wanted = static_cast<tmsize_t>(plane_line * lines);
        for (uint32_t p = 0; p < 3; ++p) {
            if (TIFFReadEncodedStrip(tif, p * bands + b, band.strips.row(p), wanted) != wanted) {
                return RESULT_FILE_ERROR;
            }
        }
        for (uint32_t i = 0; i < lines; ++i) {
            for (uint32_t x = 0; x < f.width; ++x) {
                for (uint32_t p = 0; p < 3; ++p) {
                    std::memcpy(band.line + (3 * x + p) * sample_bytes,
                                band.strips.row(p) + (i * f.width + x) * sample_bytes,
                                sample_bytes);
                }
            }
            convert_floating(f, band.line, out.stored_line(), false);
            uint16_t result = out.put(b * rows + i);
            if (result != RESULT_OK) {
                return result;
            }
        }
    }
    return out.finish();
}

// libtiff's RGBA pixels carry premultiplied alpha: over white, each channel gains 255 - a.
void convert_rgba(const uint32_t* raster, uint32_t width, uint8_t* out) {
    for (uint32_t x = 0; x < width; ++x, out += 3) {
        // Fully transparent black gets a lift of 255 and turns white; black with alpha 128 becomes
        // 127. The clamp below catches colours larger than their alpha allows.
        uint32_t p = raster[x], lift = 255 - TIFFGetA(p);
        uint32_t c[3] = {TIFFGetR(p) + lift, TIFFGetG(p) + lift, TIFFGetB(p) + lift};
        for (int i = 0; i < 3; ++i) {
            out[i] = static_cast<uint8_t>(c[i] > 255 ? 255 : c[i]);
        }
    }
}

uint16_t read_rgba_bands(TIFFRGBAImage& image, const TiffForm& f, PictureBuffer& band,
                         uint32_t band_rows, UprightLines& out) {
    for (uint32_t y = 0; y < f.height; y += band_rows) {
        // The last band may be shorter: 600 lines in bands of 262 are read as 262, 262 and 76.
        uint32_t rows = f.height - y < band_rows ? f.height - y : band_rows;
        image.row_offset = static_cast<int>(y);
        image.col_offset = 0;
        auto* raster = reinterpret_cast<uint32_t*>(band.row(0));
        if (!TIFFRGBAImageGet(&image, raster, f.width, rows)) {
            return RESULT_FILE_ERROR;
        }
        for (uint32_t i = 0; i < rows; ++i) {
            convert_rgba(raster + static_cast<size_t>(i) * f.width, f.width, out.stored_line());
            uint16_t result = out.put(y + i);
            if (result != RESULT_OK) {
                return result;
            }
        }
    }
    return out.finish();
}

uint16_t read_rgba(TIFF* tif, const TiffForm& f, UprightLines& out) {
    uint32_t band_rows = BAND_BYTES / (f.width * 4);
    band_rows = band_rows < 1 ? 1 : band_rows > f.height ? f.height : band_rows;
    PictureBuffer band;
    if (!band.allocate(f.width * 4, band_rows)) {
        return RESULT_NO_MEMORY;
    }
    TIFFRGBAImage image;
    char message[1024];
    // Stopping at the first strip or tile that cannot be read: without it libtiff fills the
    // rest of the picture with whatever it holds.
    if (!TIFFRGBAImageBegin(&image, tif, 1, message)) {
        return RESULT_FILE_ERROR;
    }
    // Lines as stored: the turn upright is UprightLines' (libtiff would only mirror).
    image.req_orientation = f.orientation;
    uint16_t result = read_rgba_bands(image, f, band, band_rows, out);
    TIFFRGBAImageEnd(&image);
    return result;
}

}  // namespace

uint16_t decode_tiff(DecodeContext& context, ImageInfo* info) {
    ByteSource& source = context.source();
    TIFF* tif = open_tiff(source);
    if (tif == nullptr) {
        return RESULT_FILE_ERROR;
    }
    TiffForm f;
    uint16_t result = describe(tif, f, info);
    if (result == RESULT_OK && context.reads_lines()) {
        UprightLines out(*info, context,
                         f.scanlines && f.photometric == PHOTOMETRIC_PALETTE ? f.colours : 0,
                         f.orientation, true);
        result = !out.ready()  ? RESULT_NO_MEMORY
                 : f.planes    ? read_planes(tif, f, out)
                 : f.scanlines ? read_scanlines(tif, f, out)
                               : read_rgba(tif, f, out);
    }
    TIFFClose(tif);
    return result;
}

}  // namespace pxr

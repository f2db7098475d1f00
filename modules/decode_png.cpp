// PNG decoding through libpng, reading through the byte source: palette images keep their
// indexes (transparency folded into the palette over white), grey images become 8-bit grey
// (1-bit grey stays packed bits), 16-bit samples are scaled to 8, alpha is composited over
// white. The seven passes of an interlaced picture are read as they are stored and put
// together by UprightLines, which keeps only the pixels the frame needs. A picture whose eXIf
// chunk (before the picture data, where libpng reads it with the header) records an
// orientation is delivered upright, unless PXR_EXIF is 0, as JPEG photographs are.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "modules/decode_context.h"
#include "modules/decode_formats.h"
#include "modules/exif_orientation.h"
#include "modules/upright_lines.h"

namespace pxr {

namespace {

constexpr png_alloc_size_t MAX_CHUNK_BYTES = 8u << 20;

// Plain data only: libpng leaves the functions below with longjmp.
struct PngReader {
    ByteSource* source;
    png_structp png;
    png_infop info;
    bool out_of_memory;
    uint32_t width, height, channels, row_bytes, colours;  // width and height as stored
    bool interlaced;
    bool packed;  // 1-bit grey rows delivered as libpng packs them (1 = white)
    uint16_t orientation;
};

void on_error(png_structp png, png_const_charp message) {
    auto* reader = static_cast<PngReader*>(png_get_error_ptr(png));
    if (message != nullptr && (std::strstr(message, "memory") || std::strstr(message, "Memory"))) {
        reader->out_of_memory = true;
    }
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void read_from_source(png_structp png, png_bytep data, png_size_t length) {
    auto* reader = static_cast<PngReader*>(png_get_io_ptr(png));
    if (reader->source->read(data, static_cast<uint32_t>(length)) != length) {
        png_error(png, "truncated file");
    }
}

// Palette entries, with the transparency chunk's alpha composited over white.
uint32_t read_palette(PngReader& r, uint8_t* rgb) {
    png_colorp palette = nullptr;
    int count = 0;
    if (png_get_PLTE(r.png, r.info, &palette, &count) == 0 || count <= 0) {
        png_error(r.png, "palette missing");
    }
    png_bytep alpha = nullptr;
    int alpha_count = 0;
    png_get_tRNS(r.png, r.info, &alpha, &alpha_count, nullptr);
    for (int i = 0; i < count && i < 256; ++i) {
        uint32_t a = alpha != nullptr && i < alpha_count ? alpha[i] : 255;
        rgb[3 * i] = over_white(palette[i].red, a);
        rgb[3 * i + 1] = over_white(palette[i].green, a);
        rgb[3 * i + 2] = over_white(palette[i].blue, a);
    }
    return static_cast<uint32_t>(count > 256 ? 256 : count);
}

// The orientation in the eXIf chunk read with the header; upright when there is none.
uint16_t orientation_of(const PngReader& r) {
    png_bytep exif = nullptr;
    png_uint_32 size = 0;
    if (!exif_orientation_wanted() || png_get_eXIf_1(r.png, r.info, &size, &exif) == 0) {
        return ORIENTATION_UPRIGHT;
    }
    return exif_block_orientation(exif, size);
}

// Sets the transforms for the picture's colour type and fills ImageInfo with the upright
// picture's sides.
void choose_form(PngReader& r, ImageInfo* info) {
    bool swap = orientation_swaps_sides(r.orientation);
    uint32_t width = swap ? r.height : r.width;
    uint32_t height = swap ? r.width : r.height;
    int depth = png_get_bit_depth(r.png, r.info);
    int type = png_get_color_type(r.png, r.info);
    bool has_trns = png_get_valid(r.png, r.info, PNG_INFO_tRNS) != 0;
    png_set_scale_16(r.png);
    if (type == PNG_COLOR_TYPE_PALETTE) {
        uint8_t rgb[256 * 3] = {};
        r.colours = read_palette(r, rgb);
        png_set_packing(r.png);
        set_palette_image(info, width, height, rgb, r.colours, static_cast<uint16_t>(depth));
    } else if (type == PNG_COLOR_TYPE_GRAY && depth == 1 && !has_trns) {
        static const uint8_t BLACK_WHITE[6] = {0, 0, 0, 255, 255, 255};
        // Rows that go out as stored keep libpng's packing, which is the delivered form.
        r.packed = png_get_interlace_type(r.png, r.info) == PNG_INTERLACE_NONE &&
                   r.orientation == ORIENTATION_UPRIGHT;
        if (!r.packed) {
            png_set_packing(r.png);
        }
        r.colours = 2;
        set_palette_image(info, width, height, BLACK_WHITE, 2, 1);
    } else if ((type & PNG_COLOR_MASK_COLOR) == 0) {
        png_set_expand_gray_1_2_4_to_8(r.png);
        set_grey_image(info, width, height, static_cast<uint16_t>(depth));
    } else {
        set_rgb_image(info, width, height, static_cast<uint16_t>(3 * depth));
    }
    if (has_trns && type != PNG_COLOR_TYPE_PALETTE) {
        png_set_tRNS_to_alpha(r.png);
    }
    // Interlaced rows come pass by pass, each as a row of its own reduced picture.
    r.interlaced = png_get_interlace_type(r.png, r.info) == PNG_INTERLACE_ADAM7;
    png_read_update_info(r.png, r.info);
    r.channels = png_get_channels(r.png, r.info);
    r.row_bytes = static_cast<uint32_t>(png_get_rowbytes(r.png, r.info));
}

// RESULT_OK with ImageInfo filled, or the header's fault.
uint16_t read_header(PngReader& r, ImageInfo* info) {
    if (setjmp(png_jmpbuf(r.png))) {
        return r.out_of_memory ? RESULT_NO_MEMORY : RESULT_FILE_ERROR;
    }
    png_set_read_fn(r.png, &r, read_from_source);
    // libpng takes any width and height the format allows; which of them can be printed is
    // decided below (the rows are only allocated once the header has been accepted).
    png_set_user_limits(r.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_chunk_malloc_max(r.png, MAX_CHUNK_BYTES);
    png_read_info(r.png, r.info);
    r.width = png_get_image_width(r.png, r.info);
    r.height = png_get_image_height(r.png, r.info);
    uint16_t size = picture_size_result(r.width, r.height);
    if (size != RESULT_OK) {
        return size;
    }
    r.orientation = orientation_of(r);
    choose_form(r, info);
    return r.channels >= 1 && r.channels <= 4 ? RESULT_OK : RESULT_FILE_ERROR;
}

// The first `count` pixels of a decoded row in the delivery form.
void convert_row(const PngReader& r, const uint8_t* row, uint8_t* out, uint32_t count) {
    switch (r.channels) {
        case 2:
            for (uint32_t x = 0; x < count; ++x) {
                out[x] = over_white(row[2 * x], row[2 * x + 1]);
            }
            break;
        case 4:
            for (uint32_t x = 0; x < count; ++x) {
                for (int c = 0; c < 3; ++c) {
                    out[3 * x + c] = over_white(row[4 * x + c], row[4 * x + 3]);
                }
            }
            break;
        default:
            std::memcpy(out, row, static_cast<size_t>(count) * r.channels);
    }
}

// Non-interlaced: row by row, each delivered at once. *result holds the delivery's result.
int read_rows(PngReader& r, uint8_t* row, UprightLines& out, uint16_t* result) {
    if (setjmp(png_jmpbuf(r.png))) {
        return 0;
    }
    for (uint32_t y = 0; y < r.height && *result == RESULT_OK; ++y) {
        png_read_row(r.png, row, nullptr);
        if (r.packed) {
            *result = out.put_packed(y, row);
            continue;
        }
        convert_row(r, row, out.stored_line(), r.width);
        *result = out.put(y);
    }
    return 1;
}

// The rows of all passes that have pixels (libpng leaves out empty passes).
uint32_t pass_rows(const PngReader& r) {
    uint32_t rows = 0;
    for (int pass = 0; pass < 7; ++pass) {
        rows += PNG_PASS_COLS(r.width, pass) != 0 ? PNG_PASS_ROWS(r.height, pass) : 0;
    }
    return rows;
}

// Interlaced: the rows of every pass that has pixels, each put where it belongs (and counted
// as the reading's progress). *result holds the last put's result.
int read_passes(PngReader& r, uint8_t* row, UprightLines& out, uint16_t* result) {
    if (setjmp(png_jmpbuf(r.png))) {
        return 0;
    }
    out.expect_pieces(pass_rows(r));
    for (int pass = 0; pass < 7 && *result == RESULT_OK; ++pass) {
        uint32_t columns = PNG_PASS_COLS(r.width, pass), rows = PNG_PASS_ROWS(r.height, pass);
        if (columns == 0) {
            continue;
        }
        for (uint32_t i = 0; i < rows && *result == RESULT_OK; ++i) {
            png_read_row(r.png, row, nullptr);
            convert_row(r, row, out.stored_line(), columns);
            *result = out.put_pixels(PNG_ROW_FROM_PASS_ROW(i, pass), PNG_PASS_START_COL(pass),
                                     PNG_PASS_COL_OFFSET(pass), columns, out.stored_line());
        }
    }
    return 1;
}

uint16_t read_lines(PngReader& r, ImageInfo* info, DecodeContext& context) {
    UprightLines out(*info, context, info->bits_per_pixel <= 8 ? r.colours : 0, r.orientation,
                     !r.interlaced);
    uint8_t* row = out.ready() ? out.context().take(r.row_bytes) : nullptr;
    if (row == nullptr) {
        return RESULT_NO_MEMORY;
    }
    uint16_t result = RESULT_OK;
    int read = r.interlaced ? read_passes(r, row, out, &result) : read_rows(r, row, out, &result);
    out.context().give_back(row);
    if (!read) {
        return r.out_of_memory ? RESULT_NO_MEMORY : RESULT_FILE_ERROR;
    }
    return result == RESULT_OK ? out.finish() : result;
}

}  // namespace

uint16_t decode_png(DecodeContext& context, ImageInfo* info) {
    ByteSource& source = context.source();
    PngReader r = {};
    r.source = &source;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, on_error, on_warning);
    if (r.png == nullptr) {
        return RESULT_NO_MEMORY;
    }
    r.info = png_create_info_struct(r.png);
    uint16_t result = r.info == nullptr ? RESULT_NO_MEMORY : read_header(r, info);
    if (result == RESULT_OK && context.reads_lines()) {
        result = read_lines(r, info, context);
    }
    png_destroy_read_struct(&r.png, r.info != nullptr ? &r.info : nullptr, nullptr);
    return result;
}

}  // namespace pxr

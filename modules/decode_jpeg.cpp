// JPEG decoding through libjpeg, reading through the byte source with a source manager of
// our own: grey files become 8-bit grey, colour files RGB, CMYK and YCCK files are turned to
// RGB. A file that ends before its end marker is a file error; a progressive file with an
// absurd number of scans is refused.
// clang-format off
#include <cstddef>
#include <cstdio>   // jpeglib.h needs FILE and size_t declared before it
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <cstring>
#include <new>

#include "modules/decode_formats.h"
#include "platform/real_memory.h"

namespace pxr {

namespace {

constexpr uint32_t INPUT_BUFFER_BYTES = 4096;
constexpr long MAX_JPEG_MEMORY = 64L << 20;
constexpr int MAX_SCANS = 500;

// Plain data only: libjpeg leaves the functions below with longjmp.
struct JpegReader {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr error;
    jpeg_source_mgr manager;
    jpeg_progress_mgr progress;
    jmp_buf escape;
    ByteSource* source;
    bool created;
    bool ended_early;
    bool cmyk;
    JOCTET buffer[INPUT_BUFFER_BYTES];
};

JpegReader& reader_of(j_common_ptr cinfo) {
    return *reinterpret_cast<JpegReader*>(reinterpret_cast<char*>(cinfo) -
                                          offsetof(JpegReader, cinfo));
}

void on_error(j_common_ptr cinfo) {
    std::longjmp(reader_of(cinfo).escape, 1);
}

void on_message(j_common_ptr) {}

void on_progress(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > MAX_SCANS) {
        d->err->msg_code = JERR_BAD_SCAN_SCRIPT;
        on_error(cinfo);
    }
}

void init_source(j_decompress_ptr) {}

boolean fill_input_buffer(j_decompress_ptr cinfo) {
    JpegReader& r = reader_of(reinterpret_cast<j_common_ptr>(cinfo));
    uint32_t got = r.source->read(r.buffer, INPUT_BUFFER_BYTES);
    if (got == 0) {
        // An end marker in place of the missing data, as libjpeg expects of a source.
        r.ended_early = true;
        r.buffer[0] = 0xFF;
        r.buffer[1] = JPEG_EOI;
        got = 2;
    }
    r.manager.next_input_byte = r.buffer;
    r.manager.bytes_in_buffer = got;
    return TRUE;
}

void skip_input_data(j_decompress_ptr cinfo, long count) {
    JpegReader& r = reader_of(reinterpret_cast<j_common_ptr>(cinfo));
    while (count > 0 && static_cast<size_t>(count) > r.manager.bytes_in_buffer) {
        count -= static_cast<long>(r.manager.bytes_in_buffer);
        fill_input_buffer(cinfo);
    }
    if (count > 0) {
        r.manager.next_input_byte += count;
        r.manager.bytes_in_buffer -= static_cast<size_t>(count);
    }
}

void term_source(j_decompress_ptr) {}

int read_header(JpegReader& r, ImageInfo* info) {
    if (setjmp(r.escape)) {
        return 0;
    }
    r.cinfo.err = jpeg_std_error(&r.error);
    r.error.error_exit = on_error;
    r.error.output_message = on_message;
    jpeg_create_decompress(&r.cinfo);
    r.created = true;
    r.cinfo.mem->max_memory_to_use = MAX_JPEG_MEMORY;
    r.manager = {
        nullptr,    0, init_source, fill_input_buffer, skip_input_data, jpeg_resync_to_restart,
        term_source};
    r.cinfo.src = &r.manager;
    r.progress.progress_monitor = on_progress;
    r.cinfo.progress = &r.progress;
    jpeg_read_header(&r.cinfo, TRUE);
    if (!image_size_ok(r.cinfo.image_width, r.cinfo.image_height)) {
        return 0;
    }
    J_COLOR_SPACE space = r.cinfo.jpeg_color_space;
    r.cmyk = space == JCS_CMYK || space == JCS_YCCK;
    r.cinfo.out_color_space = space == JCS_GRAYSCALE ? JCS_GRAYSCALE : r.cmyk ? JCS_CMYK : JCS_RGB;
    if (space == JCS_GRAYSCALE) {
        set_grey_image(info, r.cinfo.image_width, r.cinfo.image_height);
    } else {
        set_rgb_image(info, r.cinfo.image_width, r.cinfo.image_height);
    }
    return 1;
}

// Adobe writes CMYK inverted (255 = no ink); others do not.
void cmyk_to_rgb(const JpegReader& r, const uint8_t* cmyk, uint8_t* rgb, uint32_t width) {
    bool inverted = r.cinfo.saw_Adobe_marker;
    for (uint32_t x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        uint32_t k = inverted ? cmyk[3] : 255 - cmyk[3];
        for (int c = 0; c < 3; ++c) {
            uint32_t v = inverted ? cmyk[c] : 255 - cmyk[c];
            rgb[c] = static_cast<uint8_t>((v * k + 127) / 255);
        }
    }
}

// Decodes every line into the line output; *result holds the delivery's result.
int read_scanlines(JpegReader& r, uint8_t* cmyk_row, LineOutput& out, uint16_t* result) {
    if (setjmp(r.escape)) {
        return 0;
    }
    jpeg_start_decompress(&r.cinfo);
    if (r.cinfo.output_width != out.width() ||
        r.cinfo.output_components != (r.cmyk ? 4 : static_cast<int>(out.pixel_bytes()))) {
        return 0;
    }
    while (r.cinfo.output_scanline < r.cinfo.output_height && *result == RESULT_OK) {
        uint16_t y = static_cast<uint16_t>(r.cinfo.output_scanline);
        JSAMPROW row = r.cmyk ? cmyk_row : out.pixels();
        if (jpeg_read_scanlines(&r.cinfo, &row, 1) != 1) {
            return 0;
        }
        if (r.cmyk) {
            cmyk_to_rgb(r, cmyk_row, out.pixels(), out.width());
        }
        *result = out.emit(y);
    }
    return 1;
}

uint16_t failure(const JpegReader& r) {
    return r.error.msg_code == JERR_OUT_OF_MEMORY ? RESULT_NO_MEMORY : RESULT_FILE_ERROR;
}

uint16_t read_lines(JpegReader& r, ImageInfo* info, LineCallback callback) {
    LineOutput out(*info, callback);
    uint8_t* cmyk_row = r.cmyk ? far_alloc(info->width * 4u) : nullptr;
    if (!out.ready() || (r.cmyk && cmyk_row == nullptr)) {
        far_free(cmyk_row);
        return RESULT_NO_MEMORY;
    }
    uint16_t result = RESULT_OK;
    if (!read_scanlines(r, cmyk_row, out, &result)) {
        result = failure(r);
    } else if (result == RESULT_OK && r.ended_early) {
        result = RESULT_FILE_ERROR;
    }
    far_free(cmyk_row);
    return result;
}

}  // namespace

uint16_t decode_jpeg(ByteSource& source, ImageInfo* info, LineCallback callback) {
    auto* r = new (std::nothrow) JpegReader();
    if (r == nullptr) {
        return RESULT_NO_MEMORY;
    }
    r->source = &source;
    uint16_t result = RESULT_OK;
    if (!read_header(*r, info)) {
        result = failure(*r);
    } else if (callback != nullptr) {
        result = read_lines(*r, info, callback);
    }
    if (r->created) {
        jpeg_destroy_decompress(&r->cinfo);
    }
    delete r;
    return result;
}

}  // namespace pxr

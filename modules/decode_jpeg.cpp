// JPEG decoding through libjpeg, reading through the byte source with a source manager of
// our own: grey files become 8-bit grey, colour files RGB, CMYK and YCCK files are turned to
// RGB. A photograph whose EXIF block records an orientation is delivered upright (unless the
// host setting PXR_EXIF is 0). A damaged file is a file error, whatever libjpeg makes of it:
// one that ends before its end marker (the rest of its data is read once every line is out),
// and one whose coded data libjpeg finds corrupt (a bad code, a data segment cut short, a lost
// restart marker), which it would otherwise fill with grey or garbage; a progressive file with
// an absurd number of scans is refused. Allowed to, it delivers the picture reduced by
// libjpeg's scaling. libjpeg may take as much memory
// as the host has available (a progressive file keeps all its coefficients); beyond that the
// decode fails with RESULT_NO_MEMORY.
// clang-format off
#include <cstddef>
#include <cstdio>   // jpeglib.h needs FILE and size_t declared before it
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstring>
#include <new>

#include "modules/decode_context.h"
#include "modules/decode_formats.h"
#include "modules/exif_orientation.h"
#include "modules/upright_lines.h"
#include "platform/platform.h"

namespace pxr {

namespace {

constexpr uint32_t INPUT_BUFFER_BYTES = 4096;
constexpr int MAX_SCANS = 500;

// Plain data only: libjpeg leaves the functions below with longjmp.
struct JpegReader {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr error;
    jpeg_source_mgr manager;
    jpeg_progress_mgr progress;
    jmp_buf escape;
    DecodeContext* context;
    ByteSource* source;
    bool created;
    bool ended_early;
    bool corrupt;  // libjpeg warned of corrupt coded data
    bool cmyk;
    bool stopped;  // the decode was asked to stop (decode_context.h)
    uint16_t orientation;
    const uint8_t* exif;  // the first EXIF block (in libjpeg's pool), or null
    uint32_t exif_size;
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

// libjpeg's warnings (level -1) that say coded data was lost or misread; the others (bytes
// between markers, unknown marker versions) leave the picture whole.
void on_emit(j_common_ptr cinfo, int level) {
    if (level >= 0) {
        return;
    }
    switch (cinfo->err->msg_code) {
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_ARITH_BAD_CODE:
        case JWRN_MUST_RESYNC:
        case JWRN_JPEG_EOF:
            reader_of(cinfo).corrupt = true;
            break;
        default:
            break;
    }
}

// Also called while a progressive file's scans are read in, before the first line.
void on_progress(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (!reader_of(cinfo).context->holding(static_cast<uint32_t>(d->input_scan_number), 0)) {
        reader_of(cinfo).stopped = true;
        on_error(cinfo);
    }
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

// What the host can give: libjpeg has no backing store, so a progressive file needing more
// fails with JERR_NO_BACKING_STORE (a memory failure) instead of driving the host to swap.
long memory_limit() {
    uint64_t available = platform().system->available_memory();
    constexpr uint64_t MOST = static_cast<uint64_t>(LONG_MAX);
    return static_cast<long>(available > MOST ? MOST : available);  // 0: no limit
}

// The source's next byte. It never suspends: past the end of the file it holds an end marker.
uint8_t next_byte(j_decompress_ptr cinfo) {
    jpeg_source_mgr* src = cinfo->src;
    if (src->bytes_in_buffer == 0) {
        src->fill_input_buffer(cinfo);
    }
    --src->bytes_in_buffer;
    return *src->next_input_byte++;
}

// Copies the source's next count bytes to out.
void copy_bytes(j_decompress_ptr cinfo, uint8_t* out, uint32_t count) {
    jpeg_source_mgr* src = cinfo->src;
    while (count > 0) {
        if (src->bytes_in_buffer == 0) {
            src->fill_input_buffer(cinfo);
        }
        uint32_t piece = static_cast<uint32_t>(std::min<size_t>(count, src->bytes_in_buffer));
        std::memcpy(out, src->next_input_byte, piece);
        src->next_input_byte += piece;
        src->bytes_in_buffer -= piece;
        out += piece;
        count -= piece;
    }
}

// An APP1 marker: the first EXIF block is kept for its orientation; every other APP1 marker
// (XMP packets fill whole series of them, megabytes in some photographs) is passed over
// unread. A length below 2 is a bogus length word and holds nothing, as libjpeg takes it.
boolean read_app1(j_decompress_ptr cinfo) {
    JpegReader& r = reader_of(reinterpret_cast<j_common_ptr>(cinfo));
    uint32_t length = static_cast<uint32_t>(next_byte(cinfo)) << 8;
    length |= next_byte(cinfo);
    if (length <= 2) {
        return TRUE;
    }
    length -= 2;
    constexpr uint32_t EXIF_HEAD = 6;
    uint8_t head[EXIF_HEAD];
    uint32_t got = std::min(length, EXIF_HEAD);
    copy_bytes(cinfo, head, got);
    if (r.exif != nullptr || got < EXIF_HEAD || std::memcmp(head, "Exif\0\0", EXIF_HEAD) != 0) {
        if (length > got) {
            cinfo->src->skip_input_data(cinfo, static_cast<long>(length - got));
        }
        return TRUE;
    }
    auto* block = static_cast<uint8_t*>(
        cinfo->mem->alloc_large(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, length));
    std::memcpy(block, head, EXIF_HEAD);
    copy_bytes(cinfo, block + EXIF_HEAD, length - EXIF_HEAD);
    r.exif = block;
    r.exif_size = length;
    return TRUE;
}

uint16_t orientation_of(const JpegReader& r) {
    return r.exif != nullptr ? exif_orientation(r.exif, r.exif_size) : ORIENTATION_UPRIGHT;
}

// What the decode will hold: the coefficients of a picture coded in several scans stay whole
// until its last scan (libjpeg's whole-picture buffer: each component's blocks, rounded up to
// its sampling factors), while a picture of one scan is decoded a few block rows at a time;
// both keep a few rows of output and upsampling besides.
DecodeWork work_of(jpeg_decompress_struct& cinfo) {
    DecodeWork work;
    work.several_scans = jpeg_has_multiple_scans(&cinfo) != 0;
    uint64_t blocks = 0;
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info& comp = cinfo.comp_info[c];
        auto h = static_cast<uint64_t>(comp.h_samp_factor);
        auto v = static_cast<uint64_t>(comp.v_samp_factor);
        blocks +=
            (comp.width_in_blocks + h - 1) / h * h * ((comp.height_in_blocks + v - 1) / v * v);
    }
    constexpr uint64_t ROW_COPIES = 4;
    uint64_t rows = static_cast<uint64_t>(cinfo.image_width) * cinfo.num_components *
                    cinfo.max_v_samp_factor * DCTSIZE * ROW_COPIES;
    work.memory_bytes = (work.several_scans ? blocks * sizeof(JBLOCK) : 0) + rows;
    return work;
}

int read_header(JpegReader& r, ImageInfo* info) {
    if (setjmp(r.escape)) {
        return 0;
    }
    r.cinfo.err = jpeg_std_error(&r.error);
    r.error.error_exit = on_error;
    r.error.output_message = on_message;
    r.error.emit_message = on_emit;
    jpeg_create_decompress(&r.cinfo);
    r.created = true;
    r.cinfo.mem->max_memory_to_use = memory_limit();
    if (exif_orientation_wanted()) {
        jpeg_set_marker_processor(&r.cinfo, JPEG_APP0 + 1, read_app1);
    }
    r.manager = {
        nullptr,    0, init_source, fill_input_buffer, skip_input_data, jpeg_resync_to_restart,
        term_source};
    r.cinfo.src = &r.manager;
    r.progress.progress_monitor = on_progress;
    r.cinfo.progress = &r.progress;
    jpeg_read_header(&r.cinfo, TRUE);
    // libjpeg itself refuses sides above 65,500 (JERR_IMAGE_TOO_BIG).
    if (picture_size_result(r.cinfo.image_width, r.cinfo.image_height) != RESULT_OK) {
        return 0;
    }
    J_COLOR_SPACE space = r.cinfo.jpeg_color_space;
    r.cmyk = space == JCS_CMYK || space == JCS_YCCK;
    r.cinfo.out_color_space = space == JCS_GRAYSCALE ? JCS_GRAYSCALE : r.cmyk ? JCS_CMYK : JCS_RGB;
    r.orientation = orientation_of(r);
    r.context->tell_work(work_of(r.cinfo));
    bool swap = orientation_swaps_sides(r.orientation);
    uint32_t width = swap ? r.cinfo.image_height : r.cinfo.image_width;
    uint32_t height = swap ? r.cinfo.image_width : r.cinfo.image_height;
    if (space == JCS_GRAYSCALE) {
        set_grey_image(info, width, height);
    } else {
        set_rgb_image(info, width, height);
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

// Decodes every stored line into the upright delivery; *result holds the delivery's result.
int read_scanlines(JpegReader& r, uint8_t* cmyk_row, UprightLines& out, uint16_t* result) {
    if (setjmp(r.escape)) {
        return 0;
    }
    jpeg_start_decompress(&r.cinfo);
    if (r.cinfo.output_width != out.stored_width() ||
        r.cinfo.output_height != out.stored_height() ||
        r.cinfo.output_components != (r.cmyk ? 4 : static_cast<int>(out.pixel_bytes()))) {
        return 0;
    }
    uint32_t width = out.stored_width();
    while (r.cinfo.output_scanline < r.cinfo.output_height && *result == RESULT_OK) {
        uint32_t y = r.cinfo.output_scanline;
        JSAMPROW row = r.cmyk ? cmyk_row : out.stored_line();
        if (jpeg_read_scanlines(&r.cinfo, &row, 1) != 1) {
            return 0;
        }
        if (r.cmyk) {
            cmyk_to_rgb(r, cmyk_row, out.stored_line(), width);
        }
        *result = out.put(y);
    }
    // Up to the end marker: coded data that went on into garbage, or a file cut after its
    // last line's data, shows here.
    if (*result == RESULT_OK) {
        jpeg_finish_decompress(&r.cinfo);
    }
    return 1;
}

uint16_t failure(const JpegReader& r) {
    if (r.stopped) {
        return RESULT_ABORTED;
    }
    switch (r.error.msg_code) {
        case JERR_OUT_OF_MEMORY:
        case JERR_NO_BACKING_STORE:
        case JERR_TFILE_CREATE:
        case JERR_TFILE_READ:
        case JERR_TFILE_SEEK:
        case JERR_TFILE_WRITE:
            return RESULT_NO_MEMORY;
        case JERR_IMAGE_TOO_BIG:
            return RESULT_TOO_LARGE;
        default:
            return RESULT_FILE_ERROR;
    }
}

// Where the program allows it, libjpeg's scaling reduces the picture while it decodes (each
// block's coefficients to a half, a quarter or an eighth of its pixels, the eighth being the
// block's mean): the most it may, to no less than the least size. The delivered picture then
// has that size and every one of its pixels is needed.
ImageInfo delivered_picture(JpegReader& r, const ImageInfo& info, DecodeContext& context) {
    ImageInfo delivered = info;
    uint32_t least_width = context.least_width(), least_height = context.least_height();
    if (least_width == 0 || least_height == 0) {
        return delivered;
    }
    for (uint32_t scale : {8u, 4u, 2u}) {
        uint32_t width = (info.width + scale - 1) / scale;
        uint32_t height = (info.height + scale - 1) / scale;
        if (width >= least_width && height >= least_height) {
            r.cinfo.scale_num = 1;
            r.cinfo.scale_denom = scale;
            delivered.width = static_cast<uint16_t>(width);
            delivered.height = static_cast<uint16_t>(height);
            delivered.needs = nullptr;
            context.delivering_reduced(width, height);
            break;
        }
    }
    return delivered;
}

uint16_t read_lines(JpegReader& r, ImageInfo* info, DecodeContext& context) {
    ImageInfo delivered = delivered_picture(r, *info, context);
    UprightLines out(delivered, context, 0, r.orientation, true);
    uint8_t* cmyk_row = r.cmyk ? out.context().take(out.stored_width() * 4u) : nullptr;
    if (!out.ready() || (r.cmyk && cmyk_row == nullptr)) {
        out.context().give_back(cmyk_row);
        return RESULT_NO_MEMORY;
    }
    uint16_t result = RESULT_OK;
    if (!read_scanlines(r, cmyk_row, out, &result)) {
        result = failure(r);
    } else if (result == RESULT_OK && (r.ended_early || r.corrupt)) {
        result = RESULT_FILE_ERROR;
    }
    if (result == RESULT_OK) {
        result = out.finish();
    }
    out.context().give_back(cmyk_row);
    return result;
}

}  // namespace

uint16_t decode_jpeg(DecodeContext& context, ImageInfo* info) {
    ByteSource& source = context.source();
    auto* r = new (std::nothrow) JpegReader();
    if (r == nullptr) {
        return RESULT_NO_MEMORY;
    }
    r->context = &context;
    r->source = &source;
    uint16_t result = RESULT_OK;
    if (!read_header(*r, info)) {
        result = failure(*r);
    } else if (context.reads_lines()) {
        result = read_lines(*r, info, context);
    }
    if (r->created) {
        jpeg_destroy_decompress(&r->cinfo);
    }
    delete r;
    return result;
}

}  // namespace pxr

// Image acquisition: one image file through its format module into the line store, every
// delivered line cropped (or scaled from a table of source positions) to the frame and turned
// into grey levels, or kept as packed bits for 1-bit images.
#include "pxr/print/acquire.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "common/console.h"
#include "platform/platform.h"
#include "platform/real_memory.h"
#include "pxr/print/frame_shape.h"
#include "pxr/print/page_layout.h"
#include "pxr/print/read_ahead.h"
#include "pxr/selector/file_entry.h"
#include "pxr/selector/walk_failures.h"
#include "pxr/services/config.h"
#include "pxr/services/resources.h"
#include "pxr/services/status_row.h"
#include "pxr/store/line_store.h"

namespace pxr {

ImageInfo image_info = {};
uint16_t image_width = 0, image_height = 0, image_bits = 0, image_colour_bits = 0;
uint8_t grey_map[256] = {};
uint8_t* frame_line = nullptr;
uint16_t* scale_table = nullptr;
double scale_ratio = 1.0;
uint16_t lines_delivered = 0;

namespace {

constexpr int MSG_READING = 18;
constexpr int MSG_NO_MEMORY = 20;
constexpr int MSG_FORMAT_ERROR = 23;
constexpr int MSG_NO_MODULE = 24;
constexpr int MSG_SCALING = 45;
// A sound picture wider or higher than the image record can describe.
constexpr const char* TOO_LARGE_TEXT = "Picture too large to read";

// Set by accept_line when the module's ImageInfo no longer describes the queried picture.
bool header_changed = false;

// The module reads the file's header again when it decodes. A file that changed since the
// query would deliver lines of another width or pixel form than the frame was prepared for.
bool matches_query(const ImageInfo& info) {
    return info.width == image_width && info.height == image_height &&
           info.bits_per_pixel == image_bits;
}

uint16_t read_size_for(uint16_t bits) {
    return bits == 1 ? 256 : bits > 8 ? 2048 : 1024;
}

uint16_t clamp_entry(double value) {
    return value >= 65535.0 ? 0xFFFF : static_cast<uint16_t>(value);
}

// The current image's shape, from the saved sizes, the frame and the tables.
FrameShape current_shape() {
    return {image_width,  image_height,          image_bits, frame_width,
            frame_height, line_store.line_bytes, grey_map,   scale_table};
}

// Step 9 the usual way: the module decodes the file into the line store through accept_line.
uint16_t decode_here(uint8_t* module, const char* name) {
    auto* lists = new (std::nothrow) NeedLists;
    FrameShape shape = current_shape();
    image_info.needs = lists != nullptr ? describe_needs(shape, *lists) : nullptr;
    uint16_t result = module_read_image(module, &image_info, name, accept_line,
                                        read_size_for(image_info.bits_per_pixel));
    image_info.needs = nullptr;
    delete lists;
    return result;
}

// Steps 5 to 7: saved sizes, frame line, optional scale table, line store.
int prepare_frame(const char* name) {
    image_width = image_info.width;
    image_height = image_info.height;
    image_bits = image_info.bits_per_pixel;
    image_colour_bits = image_info.colour_bits != 0 ? image_info.colour_bits : image_bits;
    line_store.line_bytes =
        static_cast<uint16_t>(image_bits == 1 ? (frame_width + 7) / 8 : frame_width);
    line_store.line_count = frame_height;
    scale_table = nullptr;
    frame_line = far_alloc(line_store.line_bytes);
    if (frame_line == nullptr) {
        return ACQUIRE_NO_MEMORY;
    }
    lines_delivered = 0;
    if (config().fit_to_frame == 1) {
        show_status(MSG_SCALING, name);
        scale_table = build_scale_table(image_info);
    }
    return line_store_allocate() ? 0 : ACQUIRE_NO_MEMORY;
}

}  // namespace

int acquire_image(const FileEntry& entry) {
    const char* name = entry.file_name;
    unload_other_modules(name, "");
    uint8_t* module = find_format_module(name);
    if (module == nullptr) {
        show_file_failure(MSG_NO_MODULE, name);
        return ACQUIRE_NO_MODULE;
    }
    image_info.needs = nullptr;
    platform().files->forget_failure();
    uint16_t queried = module_query_image(module, &image_info, name);
    if (queried == RESULT_TOO_LARGE) {
        show_failure_text(name, std::string(TOO_LARGE_TEXT) + " " + name);
        return ACQUIRE_FORMAT_ERROR;
    }
    if (queried != 0 || image_info.width == 0 || image_info.height == 0) {
        show_read_failure(MSG_FORMAT_ERROR, name);
        return ACQUIRE_FORMAT_ERROR;
    }
    if (image_info.bits_per_pixel != 1 && image_info.bits_per_pixel != 24) {
        build_grey_map(image_info);
    }
    int prepared = prepare_frame(name);
    if (prepared != 0) {
        show_file_failure(MSG_NO_MEMORY, name);
        return prepared;
    }
    show_progress(0, image_info.height);
    show_status(MSG_READING, name);
    header_changed = false;
    uint16_t result = 0;
    if (!read_ahead_read(module, name, &result, &header_changed)) {
        result = decode_here(module, name);
    }
    if (header_changed) {
        line_store_release();
        show_file_failure(MSG_FORMAT_ERROR, name);
        return ACQUIRE_FORMAT_ERROR;
    }
    return result;
}

void build_grey_map(const ImageInfo& info) {
    fill_grey_map(info, config().dither_method == DITHER_HALFTONE, grey_map);
}

uint16_t* build_scale_table(const ImageInfo& info) {
    scale_ratio = frame_scale_ratio(info, frame_width, frame_height);
    auto* table = reinterpret_cast<uint16_t*>(far_alloc((frame_width + frame_height) * 2u));
    if (table != nullptr) {
        fill_scale_table(info, frame_width, frame_height, table);
    }
    return table;
}

uint16_t accept_line(const uint8_t* line, uint16_t index) {
    if (!matches_query(image_info)) {
        header_changed = true;
        return 0;
    }
    ++lines_delivered;
    show_progress(lines_delivered, 0);
    if (key_waiting() && read_key() == KEY_ESC) {
        return 0;
    }
    FrameShape shape = current_shape();
    FrameRun run = frame_lines_showing(shape, index);
    if (run.first == run.end) {
        return 1;  // above or below the frame, or a line that scaling skips: counted only
    }
    shape_frame_line(shape, line, frame_line);
    for (uint32_t r = run.first; r < run.end; ++r) {
        line_store_put(frame_line, static_cast<uint16_t>(r));
    }
    return 1;
}

void fit_image_size(ImageInfo& info) {
    if (scale_table == nullptr) {
        return;
    }
    double factor = 1.0 / scale_ratio;
    info.width = clamp_entry(std::ceil(info.width * factor));
    info.height = clamp_entry(std::ceil(info.height * factor));
}

}  // namespace pxr

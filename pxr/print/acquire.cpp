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
#include "modules/decode_context.h"
#include "platform/platform.h"
#include "platform/real_memory.h"
#include "pxr/print/frame_decode.h"
#include "pxr/print/frame_shape.h"
#include "pxr/print/printer_language.h"
#include "pxr/print/read_ahead.h"
#include "pxr/selector/file_entry.h"
#include "pxr/selector/walk_failures.h"
#include "pxr/services/resources.h"
#include "pxr/services/status_row.h"
#include "pxr/store/line_store.h"

namespace pxr {

namespace {

constexpr int MSG_READING = 18;
constexpr int MSG_NO_MEMORY = 20;
constexpr int MSG_FORMAT_ERROR = 23;
constexpr int MSG_NO_MODULE = 24;
constexpr int MSG_SCALING = 45;
// A sound picture wider or higher than the image record can describe.
constexpr const char* TOO_LARGE_TEXT = "Picture too large to read";
// Colour asked for, on a printer that prints grey: said once a run.
constexpr const char* COLOUR_IN_GREY_TEXT = "Colour pictures print in grey on a LaserJet";

void note_colour_in_grey(PrintRun& run, const ImageInfo& info) {
    if (run.settings.look.colour && !run.language->prints_colour && !run.tally.colour_noted &&
        has_colour(info)) {
        run.tally.colour_noted = true;
        show_status_text(COLOUR_IN_GREY_TEXT);
        scroll_status_area();
    }
}

// Step 9 in the turn, when nothing was read ahead: the file decoded here, as a worker decodes
// one (frame_decode.h), with far blocks for the decoder's buffers and each line counted and
// Esc polled as it comes; the picture then goes into the line store.
uint16_t decode_here(PrintRun& run, uint8_t* module, const char* name) {
    ImageState& image = run.image;
    DecodeEntry decode = module_decode_entry(module);
    FileSource source;
    if (decode == nullptr || !source.open(name)) {
        return RESULT_FILE_ERROR;
    }
    FramePicture picture;
    if (!picture.allocate(line_store.line_bytes, line_store.line_count)) {
        return RESULT_NO_MEMORY;
    }
    FarMemory memory;
    FrameDecode d;
    d.decode = decode;
    d.source = &source;
    d.memory = &memory;
    d.shape = current_shape(run);
    TurnWatch watch(image);
    return take_decoded(image, decode_frame_picture(d, image.image_info, picture, watch), picture);
}

// Steps 5 to 7: saved sizes, frame line, optional scale table, line store.
int prepare_frame(PrintRun& run, const char* name) {
    ImageState& image = run.image;
    const ImageInfo& info = image.image_info;
    uint16_t frame_width = run.page.frame_width;
    image.image_width = info.width;
    image.image_height = info.height;
    image.image_bits = info.bits_per_pixel;
    image.image_colour_bits = info.colour_bits != 0 ? info.colour_bits : image.image_bits;
    // The form as scaled, when the picture is to be; a table that cannot be had leaves it
    // cropped, in a form whose lines are no longer.
    ShapeRule rule = shape_rule(run);
    bool fit = run.settings.fit_to_frame == 1;
    image.form = frame_form(info, rule, fit, frame_width, run.page.frame_height);
    line_store.line_bytes = frame_line_bytes(image.form, frame_width);
    line_store.line_count = run.page.frame_height;
    image.scale_table = nullptr;
    image.frame_line = far_alloc(line_store.line_bytes);
    if (image.frame_line == nullptr) {
        return ACQUIRE_NO_MEMORY;
    }
    image.lines_delivered = 0;
    if (fit) {
        show_status(MSG_SCALING, name);
        image.scale_table = build_scale_table(run, info);
        if (image.scale_table == nullptr) {
            image.form = frame_form(info, rule, false, frame_width, run.page.frame_height);
            line_store.line_bytes = frame_line_bytes(image.form, frame_width);
        }
    }
    return line_store_allocate() ? 0 : ACQUIRE_NO_MEMORY;
}

}  // namespace

int acquire_image(PrintRun& run, const FileEntry& entry) {
    const char* name = entry.file_name;
    ImageState& image = run.image;
    ImageInfo& info = image.image_info;
    unload_other_modules(name, "");
    uint8_t* module = find_format_module(name);
    if (module == nullptr) {
        show_file_failure(MSG_NO_MODULE, name);
        return ACQUIRE_NO_MODULE;
    }
    info.needs = nullptr;
    platform().files->forget_failure();
    uint16_t queried = module_query_image(module, &info, name);
    if (queried == RESULT_TOO_LARGE) {
        show_failure_text(name, std::string(TOO_LARGE_TEXT) + " " + name);
        return ACQUIRE_FORMAT_ERROR;
    }
    if (queried != 0 || info.width == 0 || info.height == 0) {
        show_read_failure(MSG_FORMAT_ERROR, name, std::string());
        return ACQUIRE_FORMAT_ERROR;
    }
    if (info.bits_per_pixel != 1 && info.bits_per_pixel != 24) {
        build_grey_map(run, info);
    }
    note_colour_in_grey(run, info);
    int prepared = prepare_frame(run, name);
    if (prepared != 0) {
        show_file_failure(MSG_NO_MEMORY, name);
        return prepared;
    }
    show_progress(0, info.height);
    show_status(MSG_READING, name);
    image.header_changed = false;
    image.read_failure_reason.clear();
    image.held_steps_watched = 0;
    uint16_t result = 0;
    if (!read_ahead_read(run, module, name, &result)) {
        result = decode_here(run, module, name);
        read_ahead_decoded_here(run);
    }
    if (image.header_changed) {
        line_store_release();
        show_file_failure(MSG_FORMAT_ERROR, name);
        return ACQUIRE_FORMAT_ERROR;
    }
    if (image.image_bits == 1 && image.form == FrameForm::GREY) {
        // Reduced by area, its dots became grey levels: printed as a grey picture.
        info.bits_per_pixel = 8;
        for (int i = 0; i < 256; ++i) {
            image.grey_map[i] = static_cast<uint8_t>(i);
        }
    }
    return result;
}

void build_grey_map(PrintRun& run, const ImageInfo& info) {
    fill_grey_map(info, run.settings.dither_method == DITHER_HALFTONE, run.image.grey_map);
}

uint16_t* build_scale_table(PrintRun& run, const ImageInfo& info) {
    uint16_t frame_width = run.page.frame_width, frame_height = run.page.frame_height;
    run.image.scale_ratio = frame_scale_ratio(info, frame_width, frame_height);
    auto* table = reinterpret_cast<uint16_t*>(far_alloc((frame_width + frame_height) * 2u));
    if (table != nullptr) {
        fill_scale_table(info, frame_width, frame_height, table);
    }
    return table;
}

ShapeRule shape_rule(const PrintRun& run) {
    ShapeRule rule;
    rule.area = run.settings.look.area_scaling;
    rule.colour = run.settings.look.colour && run.language->prints_colour;
    return rule;
}

FrameShape current_shape(const PrintRun& run) {
    const ImageState& image = run.image;
    ImageInfo info = image.image_info;
    info.width = image.image_width;
    info.height = image.image_height;
    info.bits_per_pixel = image.image_bits;
    FrameShape shape = make_frame_shape(info, run.page.frame_width, run.page.frame_height,
                                        shape_rule(run), image.grey_map, image.scale_table);
    shape.palette = image.image_info.palette;  // the run's, not the copy's
    shape.line_bytes = line_store.line_bytes;
    return shape;
}

bool TurnWatch::line_shaped(uint32_t) {
    ++image_.lines_delivered;
    if (!held_) {
        show_progress(image_.lines_delivered, 0);
    }
    return !(key_waiting() && read_key() == KEY_ESC);
}

// The box counts the picture's lines (show_progress(0, height) opened it): the reading's part
// done is shown as that part of them. Esc is polled once a step, but not again at the steps
// the turn polled already (image_.held_steps_watched). A report without a total (a
// progressive JPEG's scans, which come between lines too) is passed over.
bool TurnWatch::holding(uint32_t done, uint32_t total) {
    if (total == 0) {
        return true;
    }
    uint64_t part = static_cast<uint64_t>(done < total ? done : total) * image_.image_height;
    auto value = static_cast<uint16_t>(part / total);
    if (value != 0) {
        show_progress(value, 0);  // 0 would open the box again
        held_ = true;
    }
    if (++held_steps_ <= image_.held_steps_watched) {
        return true;
    }
    image_.held_steps_watched = held_steps_;
    return !(key_waiting() && read_key() == KEY_ESC);
}

void store_picture(const FramePicture& picture) {
    for (uint32_t r = 0; r < line_store.line_count && r < picture.line_count; ++r) {
        if (picture.written.bytes[r] != 0) {
            line_store_put(picture.line(r), static_cast<uint16_t>(r));
        }
    }
}

uint16_t take_decoded(ImageState& image, const DecodeOutcome& outcome,
                      const FramePicture& picture) {
    image.read_failure_reason = outcome.reason;
    image.header_changed = outcome.header_changed;
    image.image_info = outcome.info;
    if (outcome.result == RESULT_OK && !outcome.header_changed) {
        store_picture(picture);
    }
    return outcome.result;
}

void fit_image_size(const PrintRun& run, ImageInfo& info) {
    if (run.image.scale_table == nullptr) {
        return;
    }
    info.width = fitted_side(info.width, run.image.scale_ratio);
    info.height = fitted_side(info.height, run.image.scale_ratio);
}

}  // namespace pxr

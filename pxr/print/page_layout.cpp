#include "pxr/print/page_layout.h"

#include <algorithm>
#include <cstdio>

#include "platform/platform.h"
#include "platform/real_memory.h"
#include "pxr/print/acquire.h"
#include "pxr/print/laserjet.h"
#include "pxr/print/postscript.h"
#include "pxr/print/printer_port.h"
#include "pxr/print/remap_dither.h"
#include "pxr/services/config.h"
#include "pxr/services/message_table.h"
#include "pxr/services/status_row.h"
#include "pxr/store/line_store.h"

namespace pxr {

uint16_t frame_width = 576, frame_height = 720;
uint16_t frames_per_page = 0;
uint16_t frame_positions[MAX_FRAMES][2] = {};
uint16_t page_number = 0, images_printed = 0, frame_index = 0, page_has_content = 0;
uint16_t page_paper = PAPER_LETTER;
uint16_t page_number_x = 0, page_number_y = 0;

namespace {

constexpr size_t DIRECTORY_LIMIT = 66;
constexpr size_t LABEL_DIRECTORY_WIDTH = 32;

bool postscript_printer() {
    return config().printer_type == PRINTER_POSTSCRIPT;
}

// The picture being printed: where, how large, and in which form.
struct Picture {
    uint16_t x = 0, y = 0;
    uint16_t e = 0, n = 0;  // printed width and height in pixels
    uint16_t row_bytes = 0;
    bool postscript = false;
    uint8_t* remap = nullptr;  // REMAP_POSTSCRIPT for 8-bit PostScript samples
};

// The dither method for a grey picture, or -1 when the printer halftones it itself.
int dither_method_for_printer() {
    uint16_t method = config().dither_method;
    if (method == DITHER_BAYER) {
        return DITHER_METHOD_BAYER;
    }
    if (method == DITHER_HALFTONE && postscript_printer()) {
        return -1;
    }
    return DITHER_METHOD_DIFFUSION;
}

void begin_picture(const Picture& pic, const ImageInfo& info) {
    if (pic.postscript) {
        postscript_begin_picture(pic.x, pic.y, pic.e, pic.n, info.bits_per_pixel == 1 ? 1 : 8,
                                 pic.remap);
    } else {
        laserjet_begin_picture(pic.x, pic.y);
    }
}

void send_row(const Picture& pic, const uint8_t* row) {
    if (pic.postscript) {
        postscript_send_row(row, pic.row_bytes);
    } else {
        laserjet_send_row(row, pic.row_bytes);
    }
}

// Sends the picture's rows; false when Esc (or Esc at a busy printer) abandoned it at row
// *stopped_at.
bool send_rows(const Picture& pic, uint8_t* white_row, uint16_t* stopped_at) {
    show_progress(0, pic.n);
    for (uint16_t y = 0; y < pic.n; ++y) {
        show_progress(static_cast<uint16_t>(y + 1), 0);
        if (escape_pressed()) {
            *stopped_at = y;
            return false;
        }
        const uint8_t* row = line_store_get(y);
        send_row(pic, row != nullptr ? row : white_row);
        if (printer_aborted) {
            *stopped_at = static_cast<uint16_t>(y + 1);
            return false;
        }
    }
    return true;
}

void eject_countdown() {
    uint16_t delay = config().eject_delay;
    scroll_status_area();
    for (uint16_t i = 0; i < delay; ++i) {
        show_status_text(format_message(48, static_cast<unsigned>(delay - i)).c_str());
        platform().system->delay_ms(1000);
    }
}

}  // namespace

void set_frame_size() {
    page_paper = paper_size();
    FrameSize size = frame_size_for(config().orientation, page_paper);
    frame_width = size.width;
    frame_height = size.height;
}

void layout_frames() {
    PageGrid grid = page_grid(postscript_printer(), config().orientation, page_paper,
                              FrameSize{frame_width, frame_height});
    frames_per_page = static_cast<uint16_t>(grid.columns * grid.rows);
    std::copy(&grid.positions[0][0], &grid.positions[0][0] + 2 * MAX_FRAMES,
              &frame_positions[0][0]);
    page_number_x = grid.page_number_x;
    page_number_y = grid.page_number_y;
}

std::string colours_text(uint16_t bits) {
    if (bits > 8) {
        return message_text(47);
    }
    return std::to_string(1u << bits);
}

std::string volume_label() {
    std::string label = message_text(43);
    DosFiles* files = platform().files;
    char pattern[16];
    std::snprintf(pattern, sizeof pattern, "%c:\\*.*", 'A' + files->current_drive());
    DosFindResult found;
    uint32_t search = 0;
    bool more = files->find_first(pattern, ATTR_VOLUME, &found, &search);
    while (more) {
        if ((found.attributes & ATTR_VOLUME) != 0) {
            label.clear();
            for (const char* c = found.file_name; *c != '\0'; ++c) {
                if (*c != '.') {
                    label.push_back(*c);
                }
            }
            break;
        }
        more = files->find_next(search, &found);
    }
    if (search != 0) {
        files->find_close(search);
    }
    return label;
}

std::string directory_text(bool postscript) {
    DosFiles* files = platform().files;
    int drive = files->current_drive();
    std::string directory;
    files->current_directory(drive, &directory);
    std::string full = std::string(1, static_cast<char>('A' + drive)) + ":\\" + directory;
    full.resize(std::min(full.size(), DIRECTORY_LIMIT));
    std::string text;
    for (char c : full) {
        if (text.size() >= DIRECTORY_LIMIT) {
            break;
        }
        text.push_back(c);
        if (postscript && c == '\\') {
            text.push_back('\\');
        }
    }
    text.resize(std::min(text.size(), DIRECTORY_LIMIT));
    if (text.size() > LABEL_DIRECTORY_WIDTH) {
        text.resize(LABEL_DIRECTORY_WIDTH);
        text.replace(LABEL_DIRECTORY_WIDTH - 3, 3, "...");
    }
    return text;
}

PictureLabels picture_labels(const char* file_name) {
    PictureLabels labels;
    labels.file_name = file_name;
    labels.detailed = config().detailed_names == 1;
    if (!labels.detailed) {
        return labels;
    }
    labels.width = image_width;
    labels.height = image_height;
    labels.colours = colours_text(image_colour_bits);
    labels.colours_word = message_text(46);
    labels.vol_word = message_text(44);
    labels.volume = volume_label();
    labels.directory = directory_text(postscript_printer());
    return labels;
}

uint16_t output_picture(ImageInfo& info, const char* file_name, uint16_t total) {
    printer_aborted = false;
    Picture pic;
    pic.postscript = postscript_printer();
    pic.x = frame_positions[frame_index][0];
    pic.y = frame_positions[frame_index][1];
    if (info.bits_per_pixel > 1) {
        int method = dither_method_for_printer();
        if (method >= 0) {
            uint16_t r = dither_image(info, static_cast<uint16_t>(method), file_name);
            if (r != RESULT_OK) {
                return r;
            }
        }
    }
    pic.e = std::min(info.width, frame_width);
    pic.n = std::min(info.height, frame_height);
    pic.row_bytes = info.bits_per_pixel == 1 ? static_cast<uint16_t>((pic.e + 7) / 8) : pic.e;
    if (pic.postscript && info.bits_per_pixel > 1) {
        pic.remap = load_remap_table(REMAP_POSTSCRIPT);
        if (pic.remap == nullptr) {
            return RESULT_NO_MEMORY;
        }
    }
    uint8_t* white_row = far_alloc(std::max<uint16_t>(pic.row_bytes, 1));
    if (white_row == nullptr) {
        far_free(pic.remap);
        return RESULT_NO_MEMORY;
    }
    std::fill(white_row, white_row + pic.row_bytes, uint8_t{0xFF});
    begin_picture(pic, info);
    show_status_text(format_message(28, file_name, static_cast<unsigned>(images_printed + 1),
                                    static_cast<unsigned>(total),
                                    static_cast<unsigned>(page_number + 1))
                         .c_str());
    uint16_t stopped_at = 0;
    bool complete = send_rows(pic, white_row, &stopped_at);
    if (!complete) {
        // An abandoned picture still ends on the printer, so that what follows is read as
        // commands again: the missing PostScript samples become white, LaserJet raster
        // graphics end where the rows stopped. Neither gets a frame or labels.
        if (pic.postscript) {
            postscript_finish_white(static_cast<uint16_t>(pic.n - stopped_at), pic.row_bytes);
        } else {
            laserjet_end_raster();
        }
    }
    far_free(white_row);
    if (complete) {
        PictureLabels labels = picture_labels(file_name);
        if (pic.postscript) {
            postscript_end_picture(pic.x, pic.y, labels);
        } else {
            laserjet_end_picture(pic.x, pic.y, labels);
        }
    }
    far_free(pic.remap);
    if (!complete || printer_aborted) {
        // What was sent of it is on the page: the page is ended before another is begun.
        ++page_has_content;
        return RESULT_ABORTED;
    }
    ++frame_index;
    ++page_has_content;
    if (frame_index >= frames_per_page) {
        end_page(1);
    }
    return RESULT_OK;
}

void end_page(int wait) {
    ++page_number;
    frame_index = 0;
    if (page_has_content == 0) {
        return;
    }
    printer_aborted = false;
    if (postscript_printer()) {
        postscript_end_page(page_number);
    } else {
        laserjet_end_page(page_number);
    }
    page_has_content = 0;
    // The whole page is on its way before the countdown for its eject begins.
    printer_flush();
    if (wait == 1 && !printer_given_up) {
        eject_countdown();
    }
}

void end_job_output() {
    end_page(0);
    postscript_end_document();
}

}  // namespace pxr

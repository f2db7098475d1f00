#include "pxr/print/laserjet.h"

#include <algorithm>
#include <cstdio>

#include "platform/platform.h"
#include "platform/real_memory.h"
#include "pxr/print/printer_port.h"
#include "pxr/services/config.h"
#include "pxr/services/message_table.h"
#include "pxr/services/resources.h"
#include "pxr/services/status_row.h"

namespace pxr {

namespace {

void put_number_command(const char* format, unsigned value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    printer_put_string(text);
}

void move_to(unsigned x, unsigned y) {
    char text[40];
    std::snprintf(text, sizeof text, "\x1b*p%ux%uY", x, y);
    printer_put_string(text);
}

void rule(unsigned x, unsigned y, unsigned width, unsigned height) {
    put_number_command("\x1b*p%uX", x);
    put_number_command("\x1b*p%uY", y);
    put_number_command("\x1b*c%uA", width);
    put_number_command("\x1b*c%uB", height);
    put_number_command("\x1b*c%uG", 100);
    printer_put_string("\x1b*c2P");
}

// A printer reset brings back the printer's own paper, so the page size is chosen again at
// the start of every page: the first of a job (printer_job_bytes is 0) and every one after a
// reset.
bool page_size_chosen = false;

void choose_page_size() {
    if (printer_job_bytes == 0) {
        page_size_chosen = false;
    }
    if (!page_size_chosen) {
        printer_put_string(laserjet_page_size_command(page_paper));
        page_size_chosen = true;
    }
}

}  // namespace

const char* laserjet_page_size_command(uint16_t paper) {
    return paper == PAPER_A4 ? "\x1b&l26A" : "\x1b&l2A";
}

void download_fonts() {
    if (config().printer_type == PRINTER_POSTSCRIPT) {
        return;
    }
    ResEntryHeader entry;
    if (res_find(resource_handle, "LJFT", 1, &entry) == 0) {
        return;
    }
    uint8_t* font = load_resource("LJFT", 1);
    if (font == nullptr) {
        return;
    }
    printer_aborted = false;
    show_status_text(message_text(49));
    choose_page_size();
    printer_put_string("\x1b*c0F");
    printer_put_string("\x1b*c8D");
    printer_put_bytes(font, entry.size);
    printer_put_string("\x1b*c5F");
    far_free(font);
}

void laserjet_begin_picture(uint16_t x, uint16_t y) {
    choose_page_size();
    printer_put_string("\x1b*t300R");
    put_number_command("\x1b*p%uX", x);
    put_number_command("\x1b*p%uY", y);
    printer_put_string("\x1b*r1A");
}

// The row's bits inverted (a set bit prints black), a piece at a time.
void laserjet_send_row(const uint8_t* row, uint16_t row_bytes) {
    put_number_command("\x1b*b%uW", row_bytes);
    constexpr uint32_t PIECE = 512;
    uint8_t dots[PIECE];
    for (uint32_t at = 0; at < row_bytes; at += PIECE) {
        uint32_t piece = std::min<uint32_t>(row_bytes - at, PIECE);
        for (uint32_t i = 0; i < piece; ++i) {
            dots[i] = static_cast<uint8_t>(~row[at + i]);
        }
        printer_put_bytes(dots, piece);
    }
}

void laserjet_draw_frame(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1) {
    unsigned width = x1 - x0 + 4u;
    unsigned height = y1 - y0 + 4u;
    rule(x0 - 2u, y0 - 2u, width, 1);
    rule(x0 - 2u, y1 + 1u, width, 1);
    rule(x0 - 2u, y0 - 2u, 1, height);
    rule(x1 + 1u, y0 - 2u, 1, height);
}

void laserjet_labels(uint16_t x, uint16_t y, const PictureLabels& labels) {
    if (labels.detailed) {
        char line[200];
        printer_put_string("\x1b&l0O\x1b(8X");
        move_to(x, y + frame_height + 20u);
        std::snprintf(line, sizeof line, "%s - %u by %u - %s %s", labels.file_name.c_str(),
                      labels.width, labels.height, labels.colours.c_str(),
                      labels.colours_word.c_str());
        printer_put_string(line);
        move_to(x, y + frame_height + 44u);
        std::snprintf(line, sizeof line, "%s: %s - %s", labels.vol_word.c_str(),
                      labels.volume.c_str(), labels.directory.c_str());
        printer_put_string(line);
    } else {
        printer_put_string("\x1b(sp10h12vsb3T");
        move_to(x, y + frame_height + 38u);
        printer_put_string(labels.file_name.c_str());
    }
}

void laserjet_end_raster() {
    printer_put_string("\x1b*rB");
}

void laserjet_end_picture(uint16_t x, uint16_t y, const PictureLabels& labels) {
    laserjet_end_raster();
    laserjet_draw_frame(x, y, x + frame_width, y + frame_height);
    laserjet_labels(x, y, labels);
}

void laserjet_end_page(uint16_t page) {
    if (config().page_numbers == 1) {
        printer_put_string("\x1b&l0O\x1b(8X");
        move_to(page_number_x, page_number_y);
        put_number_command("P%u", page);
        move_to(page_number_x + 2u, page_number_y);
        put_number_command("P%u", page);
    }
    printer_put_string(
        "\x1b"
        "E");
    page_size_chosen = false;
}

}  // namespace pxr

/*
 * Turns the steps of a print run into PCL commands written to the run's port. Most functions are
 * reached through the table at the end, LASERJET_LANGUAGE. A picture is begun, gets its rows, and
 * then ends with frame and labels, or with the bare end of raster graphics when it was abandoned.
 * Pages share run.laserjet.page_size_chosen: the font download and each picture's start send the
 * sheet command while it is clear, and the page end clears it along with its reset.
 */
#include "pxr/print/laserjet.h"

#include <algorithm>
#include <cstdio>

#include "platform/platform.h"
#include "platform/real_memory.h"
#include "pxr/print/printer_port.h"
#include "pxr/services/message_table.h"
#include "pxr/services/resources.h"
#include "pxr/services/status_row.h"

namespace pxr {

namespace {

// The format must hold exactly one unsigned conversion; snprintf cuts the result at 31 characters.
void put_number_command(PrinterPort& port, const char* format, unsigned value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    printer_put_string(port, text);
}

// Fills a rectangle whose top-left dot is (x, y). The fill command uses the cursor, size and shade
// set before it, so it goes last; shade 100 is solid black.
void rule(PrinterPort& port, unsigned x, unsigned y, unsigned width, unsigned height) {
    put_number_command(port, "\x1b*p%uX", x);
    put_number_command(port, "\x1b*p%uY", y);
    put_number_command(port, "\x1b*c%uA", width);
    put_number_command(port, "\x1b*c%uB", height);
    put_number_command(port, "\x1b*c%uG", 100);
    printer_put_string(port, "\x1b*c2P");
}

// A printer reset brings back the printer's own paper, so the page size is chosen again at
// the start of every page: the first of a job (no byte sent yet) and every one after a reset.
void choose_page_size(PrintRun& run) {
    // The flag can still be set from a job that stopped before its page end, so it is cleared
    // before it is tested.
    if (run.port.job_bytes == 0) {
        run.laserjet.page_size_chosen = false;
    }
    if (!run.laserjet.page_size_chosen) {
        printer_put_string(run.port, laserjet_page_size_command(run.settings.paper));
        run.laserjet.page_size_chosen = true;
    }
}

PageGrid laserjet_grid(uint16_t orientation, uint16_t paper, FrameSize frame) {
    return page_grid(false, orientation, paper, frame);
}

// The picture starts at its frame's top-left corner, or, centred, as far in from each side of
// the frame as from the other.
void laserjet_begin_placed(PrintRun& run, const PicturePlace& place) {
    unsigned x = place.x, y = place.y;
    if (run.settings.look.centred) {
        // A picture 320 dots wide in a 576-dot frame moves in by (576 - 320) / 2 = 128 dots. The
        // min gives a larger picture an offset of 0 where the subtraction would go below zero.
        x += (run.page.frame_width - std::min(place.e, run.page.frame_width)) / 2u;
        y += (run.page.frame_height - std::min(place.n, run.page.frame_height)) / 2u;
    }
    laserjet_begin_picture(run, static_cast<uint16_t>(x), static_cast<uint16_t>(y));
}

// The rows left and the row length are not needed: each PCL row carries its own byte count, so the
// raster can end after any row.
void laserjet_abandon_picture(PrintRun& run, uint16_t, uint16_t) {
    laserjet_end_raster(run);  // the raster graphics end where the rows stopped
}

void laserjet_end_document(PrintRun&) {}

}  // namespace

void laserjet_move_to(PrinterPort& port, unsigned x, unsigned y) {
    char text[40];
    std::snprintf(text, sizeof text, "\x1b*p%ux%uY", x, y);
    printer_put_string(port, text);
}

const char* laserjet_page_size_command(uint16_t paper) {
    return paper == PAPER_A4 ? "\x1b&l26A" : "\x1b&l2A";
}

void laserjet_download_fonts(PrintRun& run) {
    ResEntryHeader entry;
    if (res_find(resource_handle, "LJFT", 1, &entry) == 0) {
        return;
    }
    uint8_t* font = load_resource("LJFT", 1);
    if (font == nullptr) {
        return;
    }
    PrinterPort& port = run.port;
    port.aborted = false;
    show_status_text(message_text(49));
    // The sheet is chosen ahead of the font, so the first picture finds the flag set and does not
    // send the command again.
    choose_page_size(run);
    // Deletes the soft fonts the printer holds, then names 8 as the id of the font that follows.
    // Being made permanent afterwards lets it survive the reset at each page end.
    printer_put_string(port, "\x1b*c0F");
    printer_put_string(port, "\x1b*c8D");
    printer_put_bytes(port, font, entry.size);
    printer_put_string(port, "\x1b*c5F");
    // The widths are read from the font's bytes, so this must come before they are freed.
    run.laserjet.label_font = read_soft_font_metrics(font, entry.size);
    far_free(font);
}

void laserjet_begin_picture(PrintRun& run, uint16_t x, uint16_t y) {
    PrinterPort& port = run.port;
    choose_page_size(run);
    printer_put_string(port, "\x1b*t300R");
    // The raster starts at the cursor's column, so the position has to be sent before the start
    // command.
    put_number_command(port, "\x1b*p%uX", x);
    put_number_command(port, "\x1b*p%uY", y);
    printer_put_string(port, "\x1b*r1A");
}

// The row's bits inverted (a set bit prints black), a piece at a time.
void laserjet_send_row(PrintRun& run, const uint8_t* row, uint16_t row_bytes) {
    put_number_command(run.port, "\x1b*b%uW", row_bytes);
    constexpr uint32_t PIECE = 512;
    uint8_t dots[PIECE];
    // 1200 bytes go out as 512, 512 and 176. The counter is 32 bits wide because for rows near
    // 65535 bytes it reaches 65536.
    for (uint32_t at = 0; at < row_bytes; at += PIECE) {
        uint32_t piece = std::min<uint32_t>(row_bytes - at, PIECE);
        for (uint32_t i = 0; i < piece; ++i) {
            dots[i] = static_cast<uint8_t>(~row[at + i]);
        }
        printer_put_bytes(run.port, dots, piece);
    }
}

// The corners are the picture area's, x1 and y1 one past its last dot. Both x0 and y0 must be at
// least 2, as the subtraction is unsigned.
void laserjet_draw_frame(PrintRun& run, uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1) {
    unsigned width = x1 - x0 + 4u;
    unsigned height = y1 - y0 + 4u;
    rule(run.port, x0 - 2u, y0 - 2u, width, 1);
    rule(run.port, x0 - 2u, y1 + 1u, width, 1);
    rule(run.port, x0 - 2u, y0 - 2u, 1, height);
    rule(run.port, x1 + 1u, y0 - 2u, 1, height);
}

void laserjet_end_raster(PrintRun& run) {
    printer_put_string(run.port, "\x1b*rB");
}

void laserjet_end_picture(PrintRun& run, uint16_t x, uint16_t y, const PictureLabels& labels) {
    laserjet_end_raster(run);
    laserjet_draw_frame(run, x, y, x + run.page.frame_width, y + run.page.frame_height);
    laserjet_labels(run, x, y, labels);
}

void laserjet_end_page(PrintRun& run, uint16_t page) {
    PrinterPort& port = run.port;
    const PageState& p = run.page;
    // Font 8 is selected again because labels without details leave the fixed-pitch font chosen.
    // Striking the number twice, 2 dots apart, thickens it.
    if (run.settings.page_numbers == 1) {
        printer_put_string(port, "\x1b&l0O\x1b(8X");
        laserjet_move_to(port, p.page_number_x, p.page_number_y);
        put_number_command(port, "P%u", page);
        laserjet_move_to(port, p.page_number_x + 2u, p.page_number_y);
        put_number_command(port, "P%u", page);
    }
    // The literal is split because E is a hex digit and would otherwise be read as part of the
    // \x1b escape.
    printer_put_string(port,
                       "\x1b"
                       "E");
    run.laserjet.page_size_chosen = false;
}

// The entries match PrinterLanguage's fields by position, so their order must follow that struct.
const PrinterLanguage LASERJET_LANGUAGE = {
    false,  // halftones_grey: every grey picture is dithered
    0,
    false,  // doubles_backslashes
    false,  // prints_colour: colour pictures are dithered in grey
    laserjet_grid,
    laserjet_download_fonts,
    laserjet_begin_placed,
    laserjet_send_row,
    laserjet_abandon_picture,
    laserjet_end_picture,
    laserjet_end_page,
    laserjet_end_document,
};

}  // namespace pxr

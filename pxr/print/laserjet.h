// LaserJet Plus (PCL) forms of the picture, frame, label and page-end steps, and the
// download of the label soft font: LASERJET_LANGUAGE (printer_language.h).
#pragma once

#include <cstdint>

#include "pxr/print/label_fonts.h"
#include "pxr/print/page_layout.h"
#include "pxr/print/print_run.h"
#include "pxr/print/printer_language.h"
#include "pxr/print/printer_port.h"

namespace pxr {

constexpr uint16_t LABEL_FONT_ID = 8;

// The command that chooses the sheet: Letter or A4. Every page of a job begins with it.
const char* laserjet_page_size_command(uint16_t paper);

// Sends LJFT resource 1 as soft font 8, made permanent; nothing when the resource is missing.
void laserjet_download_fonts(PrintRun& run);

// Moves the cursor to (x, y) printer dots.
void laserjet_move_to(PrinterPort& port, unsigned x, unsigned y);

void laserjet_begin_picture(PrintRun& run, uint16_t x, uint16_t y);
// One raster row of row_bytes bytes, each inverted (the printer prints set bits black).
void laserjet_send_row(PrintRun& run, const uint8_t* row, uint16_t row_bytes);
void laserjet_end_raster(PrintRun& run);
void laserjet_end_picture(PrintRun& run, uint16_t x, uint16_t y, const PictureLabels& labels);
void laserjet_draw_frame(PrintRun& run, uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1);
// The label lines under the frame at (x, y) (laserjet_labels.cpp): the DOS texts, or the
// host's names, each line fitted to the frame's width (label_lines.h).
void laserjet_labels(PrintRun& run, uint16_t x, uint16_t y, const PictureLabels& labels);
// The font of the labels: the soft font with details, else the fixed-pitch font.
LabelFont laserjet_label_font(const PrintRun& run, bool detailed);
void laserjet_end_page(PrintRun& run, uint16_t page);

}  // namespace pxr

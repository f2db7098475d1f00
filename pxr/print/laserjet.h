// LaserJet Plus (PCL) forms of the picture, frame, label and page-end steps, and the
// download of the label soft font.
#pragma once

#include <cstdint>

#include "pxr/print/page_layout.h"

namespace pxr {

constexpr uint16_t LABEL_FONT_ID = 8;

// The command that chooses the sheet: Letter or A4. Every page of a job begins with it.
const char* laserjet_page_size_command(uint16_t paper);

// Sends LJFT resource 1 as soft font 8, made permanent; nothing for PostScript printers or
// when the resource is missing.
void download_fonts();

void laserjet_begin_picture(uint16_t x, uint16_t y);
// One raster row of row_bytes bytes, each inverted (the printer prints set bits black).
void laserjet_send_row(const uint8_t* row, uint16_t row_bytes);
void laserjet_end_raster();
void laserjet_end_picture(uint16_t x, uint16_t y, const PictureLabels& labels);
void laserjet_draw_frame(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1);
void laserjet_labels(uint16_t x, uint16_t y, const PictureLabels& labels);
void laserjet_end_page(uint16_t page);

}  // namespace pxr

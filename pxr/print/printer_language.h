// The printer languages, one table of entry points each (as StoreBackEnd is for the line
// store): the page layout prints every picture, frame, label and page end through the run's
// table and never asks which printer it has. Main thread only.
#pragma once

#include <cstdint>

#include "pxr/print/page_grid.h"

namespace pxr {

struct PrintRun;
struct PictureLabels;

// Where a picture goes and in which form: its frame's corner (the language's own units, as
// the grid gives it), the printed width and height in pixels, bits per sample (1 or 8), the
// samples of a pixel (1, or 3 for red, green and blue) and, for 8-bit samples, the remap table
// they pass through (null: as they are).
struct PicturePlace {
    uint16_t x = 0, y = 0;
    uint16_t e = 0, n = 0;
    uint16_t bits_per_sample = 1;
    uint16_t components = 1;
    const uint8_t* remap = nullptr;
};

struct PrinterLanguage {
    // True when the printer halftones grey samples itself: with DITHER_HALFTONE the pictures go
    // as 8-bit samples through RMAP resource grey_sample_remap, undithered.
    bool halftones_grey;
    uint32_t grey_sample_remap;
    // True when the directory text of a label has its backslashes doubled.
    bool doubles_backslashes;
    // True when colour pictures can go as colour samples (8-bit RGB through grey_sample_remap).
    bool prints_colour;

    PageGrid (*grid)(uint16_t orientation, uint16_t paper, FrameSize frame);
    // Sends what the printer needs before a run's first picture (the label soft font).
    void (*download_fonts)(PrintRun& run);
    void (*begin_picture)(PrintRun& run, const PicturePlace& place);
    void (*send_row)(PrintRun& run, const uint8_t* row, uint16_t row_bytes);
    // After an abandoned picture, rows_left rows short: the picture is closed on the printer
    // so that what follows is read as commands again (no frame, no labels).
    void (*abandon_picture)(PrintRun& run, uint16_t rows_left, uint16_t row_bytes);
    // The picture's closing command, its frame and its label lines.
    void (*end_picture)(PrintRun& run, uint16_t x, uint16_t y, const PictureLabels& labels);
    void (*end_page)(PrintRun& run, uint16_t page);
    // The end of the job's output, after its last page.
    void (*end_document)(PrintRun& run);
};

extern const PrinterLanguage LASERJET_LANGUAGE;
extern const PrinterLanguage POSTSCRIPT_LANGUAGE;

// The table for printer_type: PostScript for PRINTER_POSTSCRIPT, LaserJet for any other value.
const PrinterLanguage& printer_language(uint16_t printer_type);

}  // namespace pxr

// PostScript forms of the picture, frame, label and page-end steps: POSTSCRIPT_LANGUAGE
// (printer_language.h).
#pragma once

#include <cstdint>
#include <string>

#include "pxr/print/page_layout.h"
#include "pxr/print/print_run.h"
#include "pxr/print/printer_language.h"

namespace pxr {

constexpr int HEX_PAIRS_PER_LINE = 17;
// A picture of 1-bit samples is made of printer dots: at 72/300 points a sample each lands on
// one dot of a 300 dpi printer (two of a 600 dpi one), where the layout's 4.16 dots a point
// would make a 576-sample row 576.92 dots wide and double one column. Frames, labels and
// positions keep the layout's 4.16; grey and colour samples, halftoned by the printer, too.
constexpr double POINTS_PER_DEVICE_DOT = 72.0 / 300.0;
// The frame's right edge is drawn this much beyond its whole points.
constexpr double FRAME_RIGHT_EXTRA = 0.96;

// The document a job holds, by the structuring conventions: the header (its comments, with
// host labels the prolog of their fonts, and the page size set-up for the paper) goes before
// the job's first picture, a page comment with the page's number before each page's first
// picture, and the trailer with the page count when the job ends.
std::string postscript_job_header(uint16_t paper, bool host_labels = false);
std::string postscript_page_comment(uint16_t label, uint16_t ordinal);
// Sends the trailer when the current job holds a document; nothing otherwise.
void postscript_end_document(PrintRun& run);

// A number with six decimals, whatever the locale.
std::string postscript_number(double value);
// A label text for a PostScript string: "(", ")" and, unless its backslashes are already
// doubled, "\" get a backslash in front.
std::string postscript_escape(const std::string& text, bool backslashes_doubled);

// Picture of e x n pixels of bits_per_sample (1 or 8) with its bottom-left frame corner at
// (x, y) points; remap is REMAP_POSTSCRIPT for 8-bit samples, null for 1-bit ones (and for
// samples that go as they are). Three components: red, green and blue samples of 8 bits,
// drawn with colorimage.
void postscript_begin_picture(PrintRun& run, uint16_t x, uint16_t y, uint16_t e, uint16_t n,
                              uint16_t bits_per_sample, const uint8_t* remap,
                              uint16_t components = 1);
void postscript_send_row(PrintRun& run, const uint8_t* row, uint16_t row_bytes);
// After an abandoned picture: the rows not sent become white and the picture is closed, so
// that what follows is read as program text again.
void postscript_finish_white(PrintRun& run, uint16_t rows_left, uint16_t row_bytes);
void postscript_close_picture(PrintRun& run);
void postscript_end_picture(PrintRun& run, uint16_t x, uint16_t y, const PictureLabels& labels);
void postscript_draw_frame(PrintRun& run, uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1);
// The label lines under the frame at (x, y): the DOS texts, or the host's names in the
// Latin-1 fonts, each line fitted to the frame's width (label_lines.h).
void postscript_labels(PrintRun& run, uint16_t x, uint16_t y, const PictureLabels& labels);
// A label line in a Latin-1 font's codes as PostScript: the text between parentheses with "(",
// ")" and "\" escaped and the bytes outside printable ASCII in octal, each placeholder a box of
// pxrbox at the font's size: "(T) show 6 pxrbox (.jpg) show".
std::string postscript_show_codes(const std::string& codes, double points);
void postscript_end_page(PrintRun& run, uint16_t page);

}  // namespace pxr

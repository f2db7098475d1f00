// Frame sizes and frame grids of catalogue pages. On Letter paper they are the fixed grids
// of the 2400 x 3150-dot LaserJet area and of a PostScript page whose top row starts below
// 785 points. On A4 the portrait frames are narrower, and the whole page (the frames with
// their rules, the label lines and the page number) is centred on the sheet.
#pragma once

#include <cstdint>

namespace pxr {

constexpr int MAX_FRAMES = 18;
constexpr double DOTS_PER_POINT = 4.16;

struct FrameSize {
    uint16_t width = 0, height = 0;  // printer dots
};

// Where the frames of a page go. LaserJet positions are dots from the top-left corner of
// the printer's page (its logical page below the top margin), a frame's top-left corner;
// PostScript positions are points from the sheet's bottom-left corner, a frame's bottom-left
// corner. The page number's text starts at page_number_x on the baseline page_number_y.
struct PageGrid {
    int columns = 0, rows = 0;
    uint16_t positions[MAX_FRAMES][2] = {};
    uint16_t page_number_x = 0, page_number_y = 0;
};

FrameSize frame_size_for(uint16_t orientation, uint16_t paper);
PageGrid page_grid(bool postscript, uint16_t orientation, uint16_t paper, FrameSize frame);

// The sheets in the printers' units.
constexpr int A4_SHEET_WIDTH_DOTS = 2480;
constexpr int A4_SHEET_HEIGHT_DOTS = 3508;
constexpr double A4_SHEET_WIDTH_POINTS = 595.276;
constexpr double A4_SHEET_HEIGHT_POINTS = 841.89;
// Where a LaserJet's coordinates start on an A4 sheet: the logical page begins 71 dots from
// the sheet's left edge, and positions count from the top margin, half an inch down.
constexpr int A4_LOGICAL_PAGE_LEFT_DOTS = 71;
constexpr int A4_LOGICAL_PAGE_WIDTH_DOTS = 2338;
constexpr int TOP_MARGIN_DOTS = 150;

}  // namespace pxr

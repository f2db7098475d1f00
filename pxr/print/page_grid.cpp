#include "pxr/print/page_grid.h"

#include "platform/platform.h"
#include "pxr/services/config.h"

namespace pxr {

namespace {

// Gaps between neighbouring frames, room for the label lines included.
constexpr int LASERJET_GAP_X = 18, LASERJET_GAP_Y = 52;
constexpr int POSTSCRIPT_GAP_X = 24, POSTSCRIPT_GAP_Y = 60;

// The page number stands under the last frame's right part: LaserJet 38 dots before the
// frame's right edge, PostScript 30 points; on A4 one line below the last label line.
constexpr int LASERJET_NUMBER_INSET = 38;
constexpr int LASERJET_NUMBER_BELOW_FRAME = 72;  // baseline, dots under the frame
constexpr int POSTSCRIPT_NUMBER_INSET = 30;
constexpr int POSTSCRIPT_NUMBER_BELOW_FRAME = 19;  // baseline, points under the frame

// A frame's rules lie 2 dots outside it on the top and left, 1 dot on the bottom and right.
constexpr int RULE_OUTSIDE_BEFORE = 2;
constexpr int RULE_OUTSIDE_AFTER = 1;
// The PostScript frame's right edge is drawn 0.96 points further out.
constexpr double POSTSCRIPT_RIGHT_EXTRA = 0.96;

bool landscape(uint16_t orientation) {
    return orientation == ORIENT_LANDSCAPE;
}

// The two grids on A4: portrait frames narrowed so that four columns fit with room to spare.
struct A4Grid {
    FrameSize frame;
    int columns, rows;
};
constexpr A4Grid A4_PORTRAIT = {{552, 720}, 4, 4};
constexpr A4Grid A4_LANDSCAPE = {{640, 480}, 3, 5};

const A4Grid& a4_grid(uint16_t orientation) {
    return landscape(orientation) ? A4_LANDSCAPE : A4_PORTRAIT;
}

void limit_frames(PageGrid* grid) {
    while (grid->columns * grid->rows > MAX_FRAMES) {
        --grid->rows;
    }
}

PageGrid letter_laserjet(uint16_t orientation, FrameSize f) {
    PageGrid grid;
    grid.columns = 2400 / (f.width + LASERJET_GAP_X);
    grid.rows = 3150 / (f.height + LASERJET_GAP_Y);
    limit_frames(&grid);
    int left = 5 + (landscape(orientation) ? 412 : 0);
    for (int i = 0; i < grid.rows; ++i) {
        for (int j = 0; j < grid.columns; ++j) {
            auto* at = grid.positions[i * grid.columns + j];
            at[0] = static_cast<uint16_t>((f.width + LASERJET_GAP_X) * j + left);
            at[1] = static_cast<uint16_t>((f.height + LASERJET_GAP_Y) * i + 5);
        }
    }
    grid.page_number_x = 2325;
    grid.page_number_y = 3085;
    return grid;
}

PageGrid letter_postscript(uint16_t orientation, FrameSize f) {
    PageGrid grid;
    grid.columns = 2400 / (f.width + POSTSCRIPT_GAP_X);
    grid.rows = 3150 / (f.height + POSTSCRIPT_GAP_Y);
    limit_frames(&grid);
    double step_x = (f.width + POSTSCRIPT_GAP_X) / DOTS_PER_POINT;
    double step_y = (f.height + POSTSCRIPT_GAP_Y) / DOTS_PER_POINT;
    double left = 20.0 + (landscape(orientation) ? 96.0 : 0.0);
    for (int i = 0; i < grid.rows; ++i) {
        for (int j = 0; j < grid.columns; ++j) {
            auto* at = grid.positions[i * grid.columns + j];
            at[0] = static_cast<uint16_t>(step_x * j + left);
            at[1] = static_cast<uint16_t>(785.0 - step_y * (i + 1));
        }
    }
    grid.page_number_x = 560;
    grid.page_number_y = 16;
    return grid;
}

// A4, LaserJet: the block from the first frame's top and left rules to the last frame's
// right rule and the page number's baseline is centred on the sheet.
PageGrid a4_laserjet(const A4Grid& a4, FrameSize f) {
    PageGrid grid;
    grid.columns = a4.columns;
    grid.rows = a4.rows;
    int step_x = f.width + LASERJET_GAP_X, step_y = f.height + LASERJET_GAP_Y;
    // Dots x0 - 2 to x_last + width + 1, the last rule's own dot counted.
    int block_width =
        step_x * (grid.columns - 1) + f.width + RULE_OUTSIDE_BEFORE + RULE_OUTSIDE_AFTER + 1;
    int block_height =
        step_y * (grid.rows - 1) + f.height + LASERJET_NUMBER_BELOW_FRAME + RULE_OUTSIDE_BEFORE;
    int left =
        (A4_SHEET_WIDTH_DOTS - block_width) / 2 - A4_LOGICAL_PAGE_LEFT_DOTS + RULE_OUTSIDE_BEFORE;
    int top = (A4_SHEET_HEIGHT_DOTS - block_height) / 2 - TOP_MARGIN_DOTS + RULE_OUTSIDE_BEFORE;
    for (int i = 0; i < grid.rows; ++i) {
        for (int j = 0; j < grid.columns; ++j) {
            auto* at = grid.positions[i * grid.columns + j];
            at[0] = static_cast<uint16_t>(left + step_x * j);
            at[1] = static_cast<uint16_t>(top + step_y * i);
        }
    }
    const auto* last = grid.positions[grid.rows * grid.columns - 1];
    grid.page_number_x = static_cast<uint16_t>(last[0] + f.width - LASERJET_NUMBER_INSET);
    grid.page_number_y = static_cast<uint16_t>(last[1] + f.height + LASERJET_NUMBER_BELOW_FRAME);
    return grid;
}

// A4, PostScript: the same block in points, the frames placed as on Letter from a left edge
// and a top line chosen to centre it.
PageGrid a4_postscript(const A4Grid& a4, FrameSize f) {
    PageGrid grid;
    grid.columns = a4.columns;
    grid.rows = a4.rows;
    double step_x = (f.width + POSTSCRIPT_GAP_X) / DOTS_PER_POINT;
    double step_y = (f.height + POSTSCRIPT_GAP_Y) / DOTS_PER_POINT;
    auto frame_w = static_cast<unsigned>(f.width / DOTS_PER_POINT);
    auto frame_h = static_cast<unsigned>(f.height / DOTS_PER_POINT);
    double block_width = step_x * (grid.columns - 1) + frame_w + POSTSCRIPT_RIGHT_EXTRA;
    double block_height = step_y * (grid.rows - 1) + frame_h + POSTSCRIPT_NUMBER_BELOW_FRAME;
    double left = (A4_SHEET_WIDTH_POINTS - block_width) / 2;
    double bottom = (A4_SHEET_HEIGHT_POINTS - block_height) / 2;
    double top_line = bottom + POSTSCRIPT_NUMBER_BELOW_FRAME + step_y * grid.rows;
    for (int i = 0; i < grid.rows; ++i) {
        for (int j = 0; j < grid.columns; ++j) {
            auto* at = grid.positions[i * grid.columns + j];
            at[0] = static_cast<uint16_t>(step_x * j + left);
            at[1] = static_cast<uint16_t>(top_line - step_y * (i + 1));
        }
    }
    const auto* last = grid.positions[grid.rows * grid.columns - 1];
    grid.page_number_x = static_cast<uint16_t>(last[0] + frame_w - POSTSCRIPT_NUMBER_INSET);
    grid.page_number_y = static_cast<uint16_t>(last[1] - POSTSCRIPT_NUMBER_BELOW_FRAME);
    return grid;
}

}  // namespace

FrameSize frame_size_for(uint16_t orientation, uint16_t paper) {
    if (paper == PAPER_A4) {
        return a4_grid(orientation).frame;
    }
    return landscape(orientation) ? FrameSize{640, 480} : FrameSize{576, 720};
}

PageGrid page_grid(bool postscript, uint16_t orientation, uint16_t paper, FrameSize frame) {
    if (paper == PAPER_A4) {
        const A4Grid& a4 = a4_grid(orientation);
        return postscript ? a4_postscript(a4, frame) : a4_laserjet(a4, frame);
    }
    return postscript ? letter_postscript(orientation, frame) : letter_laserjet(orientation, frame);
}

}  // namespace pxr

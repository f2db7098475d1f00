/*
 * Lets the user step the four screen colours of a configuration block inside a box drawn over the
 * current screen. The loop works on a copy of the colours: each pass draws the samples from it,
 * waits for a key and passes both through change_colours. The block is written once, after F10, so
 * F9 needs no undo. The covered cells are saved before anything is drawn and put back on either
 * way out.
 */
#include "instl/colour_editor.h"

#include "common/console.h"
#include "instl/block_fields.h"
#include "instl/installer_texts.h"
#include "instl/screen_cells.h"
#include "platform/real_memory.h"

namespace pxr::instl {

namespace {

constexpr int BOX_LEFT = 15;
constexpr int BOX_TOP = 5;
constexpr int BOX_RIGHT = 65;
constexpr int BOX_BOTTOM = 20;
constexpr int TEXT_COLUMN = 17;
constexpr int FIRST_SAMPLE_ROW = 6;
constexpr int F1_HELP_ROW = 13;

// Steps the low four bits and drops the carry, so 0x1F becomes 0x10 and the background stays.
uint8_t next_foreground(uint8_t colour) {
    return static_cast<uint8_t>((colour & 0xF0) | ((colour + 1) & 0x0F));
}

// Steps bits 4 to 6 and keeps bit 7 (blink) and the foreground: 0x71 wraps to 0x01, 0xA1 becomes
// 0xB1.
uint8_t next_background(uint8_t colour) {
    return static_cast<uint8_t>((colour & 0x8F) | ((colour + 0x10) & 0x70));
}

// Steps through eight colours, because a background has no more than eight; bit 3 (intensity) is
// kept, so 0x7F becomes 0x78.
uint8_t next_low_foreground(uint8_t colour) {
    return static_cast<uint8_t>((colour & 0xF8) | ((colour + 1) & 0x07));
}

ScreenColours read_colours(const uint8_t* block) {
    return {block[OFFSET_NORMAL], block[OFFSET_INVERSE], block[OFFSET_BRIGHT], block[OFFSET_DIM]};
}

void write_colours(uint8_t* block, const ScreenColours& c) {
    block[OFFSET_NORMAL] = c.normal;
    block[OFFSET_INVERSE] = c.inverse;
    block[OFFSET_BRIGHT] = c.bright;
    block[OFFSET_DIM] = c.dim;
}

void draw_frame() {
    // The fill stops one column and one row short of the box's far edges, which the box lines
    // cover.
    for (int row = BOX_TOP; row < BOX_BOTTOM; ++row) {
        fill_cells(BOX_LEFT, row, BOX_RIGHT - BOX_LEFT, ' ', ATTR_PLAIN);
    }
    draw_single_box(BOX_LEFT, BOX_TOP, BOX_RIGHT, BOX_BOTTOM, ATTR_PLAIN);
    // Slot 24 (F10) lowest, up to slot 30 (F1) on row 13.
    for (int i = 0; i < 7; ++i) {
        put_text(TEXT_COLUMN, F1_HELP_ROW + 6 - i, ATTR_PLAIN,
                 installer_text(SLOT_COLOUR_HELP_F10 + i));
    }
}

void draw_samples(const ScreenColours& c) {
    // The samples run normal, bright, inverse, dim, as their text slots do; the block order puts
    // inverse second.
    const uint8_t in_order[4] = {c.normal, c.bright, c.inverse, c.dim};
    for (int i = 0; i < 4; ++i) {
        put_text(TEXT_COLUMN, FIRST_SAMPLE_ROW + i, in_order[i],
                 installer_text(SLOT_SAMPLE_NORMAL + i));
    }
}

}  // namespace

ScreenColours change_colours(ScreenColours c, uint16_t key) {
    switch (key) {
        case KEY_F1:
            c.normal = next_foreground(c.normal);
            break;
        case KEY_F2:
            c.bright = next_foreground(c.bright);
            break;
        case KEY_F3:
            c.inverse = next_background(c.inverse);
            break;
        case KEY_F4:
            c.dim = next_foreground(c.dim);
            break;
        case KEY_F5:
            // The inverse text's foreground follows the common background.
            c.normal = next_background(c.normal);
            c.dim = next_background(c.dim);
            c.bright = next_background(c.bright);
            // From 0x1E and 0x71, F5 gives 0x2E and 0x72: the background of one and the foreground
            // of the other both go from 1 to 2.
            c.inverse = next_low_foreground(c.inverse);
            break;
        default:
            break;
    }
    return c;
}

void colour_editor(uint8_t* block) {
    // The right and bottom edges are inclusive, hence the + 1: 51 by 16 cells. Without memory for
    // them the editor returns before drawing or reading a key.
    uint8_t* saved =
        save_screen_rect(BOX_LEFT, BOX_TOP, BOX_RIGHT - BOX_LEFT + 1, BOX_BOTTOM - BOX_TOP + 1);
    if (saved == nullptr) {
        return;
    }
    ScreenColours work = read_colours(block);
    draw_frame();
    uint16_t key = 0;
    do {
        draw_samples(work);
        console_set_attribute(ATTR_PLAIN);
        hide_cursor();
        key = wait_key();
        // F9 and F10 pass through here as well, but change_colours leaves the colours alone for
        // them.
        work = change_colours(work, key);
    } while (key != KEY_F9 && key != KEY_F10);
    if (key == KEY_F10) {
        write_colours(block, work);
    }
    restore_screen_rect(BOX_LEFT, BOX_TOP, saved);
    far_free(saved);
}

}  // namespace pxr::instl

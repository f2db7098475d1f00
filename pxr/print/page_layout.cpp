// Placeholder until this unit is built.
#include "pxr/print/page_layout.h"

namespace pxr {

uint16_t frame_width = 576, frame_height = 720;
uint16_t frames_per_page = 0;
uint16_t frame_positions[MAX_FRAMES][2] = {};
uint16_t page_number = 0, images_printed = 0, frame_index = 0, page_has_content = 0;
void set_frame_size() {}
void layout_frames() {}
uint16_t output_picture(ImageInfo&, const char*, uint16_t) {
    return RESULT_NO_MEMORY;
}
void end_page(int) {}

}  // namespace pxr

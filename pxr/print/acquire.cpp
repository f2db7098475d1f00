// Placeholder until this unit is built.
#include "pxr/print/acquire.h"

namespace pxr {

ImageInfo image_info = {};
uint16_t image_width = 0, image_height = 0, image_bits = 0;
uint8_t grey_map[256] = {};
uint8_t* frame_line = nullptr;
uint16_t* scale_table = nullptr;
double scale_ratio = 1.0;
uint16_t lines_delivered = 0;
int acquire_image(const FileEntry&) {
    return ACQUIRE_NO_MODULE;
}
void build_grey_map(const ImageInfo&) {}
uint16_t* build_scale_table(const ImageInfo&) {
    return nullptr;
}
uint16_t accept_line(const uint8_t*, uint16_t) {
    return 0;
}
void fit_image_size(ImageInfo&) {}

}  // namespace pxr

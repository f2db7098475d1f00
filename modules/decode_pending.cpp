// Decoders not built yet: every file of these formats is a file error.
#include "modules/decode_formats.h"
namespace pxr {
uint16_t decode_pcx(ByteSource&, ImageInfo*, LineCallback) {
    return 1;
}
uint16_t decode_tga(ByteSource&, ImageInfo*, LineCallback) {
    return 1;
}
uint16_t decode_pnm(ByteSource&, ImageInfo*, LineCallback) {
    return 1;
}
uint16_t decode_tiff(ByteSource&, ImageInfo*, LineCallback) {
    return 1;
}
}  // namespace pxr

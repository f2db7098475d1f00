// The decoders behind the built-in image format modules (signature in decode_output.h).
#pragma once

#include "modules/decode_output.h"

namespace pxr {

uint16_t decode_bmp(ByteSource& source, ImageInfo* info, LineCallback callback);
uint16_t decode_pcx(ByteSource& source, ImageInfo* info, LineCallback callback);
uint16_t decode_tga(ByteSource& source, ImageInfo* info, LineCallback callback);
uint16_t decode_pnm(ByteSource& source, ImageInfo* info, LineCallback callback);
// A null callback asks for the header alone, filling info without delivering lines; the call that
// wants lines parses the file again and needs a source back at its start.
uint16_t decode_gif(ByteSource& source, ImageInfo* info, LineCallback callback);
uint16_t decode_png(ByteSource& source, ImageInfo* info, LineCallback callback);
// Width and height in info are those after the EXIF turn: a picture stored 128 x 192 with
// orientation 6 reports 192 x 128.
uint16_t decode_jpeg(ByteSource& source, ImageInfo* info, LineCallback callback);
uint16_t decode_tiff(ByteSource& source, ImageInfo* info, LineCallback callback);
uint16_t decode_webp(ByteSource& source, ImageInfo* info, LineCallback callback);
// The memory check runs only when lines are wanted, so RESULT_NO_MEMORY can follow a header call
// that returned RESULT_OK.
uint16_t decode_heif(ByteSource& source, ImageInfo* info, LineCallback callback);

}  // namespace pxr

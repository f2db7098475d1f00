// The decoders behind the built-in image format modules: the DecodeEntry of each
// (module_api/module_interface.h), with its explicit context (decode_context.h).
#pragma once

#include "modules/decode_context.h"
#include "modules/decode_output.h"

namespace pxr {

uint16_t decode_bmp(DecodeContext& context, ImageInfo* info);
uint16_t decode_pcx(DecodeContext& context, ImageInfo* info);
uint16_t decode_tga(DecodeContext& context, ImageInfo* info);
uint16_t decode_pnm(DecodeContext& context, ImageInfo* info);
uint16_t decode_gif(DecodeContext& context, ImageInfo* info);
uint16_t decode_png(DecodeContext& context, ImageInfo* info);
uint16_t decode_jpeg(DecodeContext& context, ImageInfo* info);
uint16_t decode_tiff(DecodeContext& context, ImageInfo* info);
uint16_t decode_webp(DecodeContext& context, ImageInfo* info);
uint16_t decode_heif(DecodeContext& context, ImageInfo* info);

}  // namespace pxr

// Tone remapping with the RMAP tables of PXR.RES, and dithering of the stored grey picture
// to one bit per pixel (ordered Bayer matrix or error diffusion), in place over the line store.
#pragma once

#include <cstdint>

#include "pxr/print/print_run.h"

namespace pxr {

constexpr uint32_t REMAP_INDEXED = 1;     // images of up to 8 bits per pixel
constexpr uint32_t REMAP_POSTSCRIPT = 2;  // grey samples sent to a PostScript printer
constexpr uint32_t REMAP_RGB = 3;         // images of more than 8 bits per pixel
constexpr uint32_t REMAP_TABLE_SIZE = 256;

constexpr uint16_t DITHER_METHOD_BAYER = 0;
constexpr uint16_t DITHER_METHOD_DIFFUSION = 1;

extern const uint8_t BAYER_MATRIX[8][8];

// RMAP resource `number` as a far block of 256 bytes (caller frees), or null when it is
// missing or shorter than 256 bytes.
uint8_t* load_remap_table(uint32_t number);

// Over the run's picture in the line store (its grey map, its frame); the bounds of the
// remapped picture and the diffusion threshold go to run.image. With the neutral tone of the
// run's look no table is read: the levels stay, and the bounds are black and white.
uint16_t remap_image(PrintRun& run, ImageInfo& info, const char* file_name);
uint16_t dither_image(PrintRun& run, ImageInfo& info, uint16_t method, const char* file_name);

// level + share, limited to 0..255.
uint8_t clamp_level(int level, int share);

}  // namespace pxr

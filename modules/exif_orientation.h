// The orientation a camera records for a photograph: 1 (stored upright) to 8, numbered as
// EXIF and the TIFF orientation tag number them (see upright_lines.h for what each means).
#pragma once

#include <cstdint>

#include "modules/upright_lines.h"

namespace pxr {

// The orientation in an EXIF block (a JPEG APP1 payload, beginning "Exif\0\0"): the
// Orientation tag of the primary picture (IFD 0), stored as SHORT (the standard's type), LONG
// or SLONG; 1 when there is none or its value is not 1 to 8. Safe for any bytes.
uint16_t exif_orientation(const uint8_t* data, uint32_t size);

// The same for an EXIF block in its TIFF form, beginning with the byte order ("II" or "MM"),
// as a PNG eXIf chunk holds it; a block that begins "Exif\0\0" is read as it stands.
uint16_t exif_block_orientation(const uint8_t* data, uint32_t size);

// False when the host setting PXR_EXIF is "0": EXIF orientation is then ignored.
bool exif_orientation_wanted();

}  // namespace pxr

// The 114-byte settings record that PXR holds as initialised data inside its executable and
// the installer rewrites there: its fields and their values. Plain definitions: any thread,
// any program.
#pragma once

#include <cstdint>

namespace pxr {

constexpr uint16_t PRINTER_LASERJET = 3;
constexpr uint16_t PRINTER_POSTSCRIPT = 8;
constexpr uint16_t DITHER_BAYER = 0;
constexpr uint16_t DITHER_DIFFUSION = 1;
constexpr uint16_t DITHER_HALFTONE = 2;
constexpr uint16_t MEM_VIRTUAL = 1;
constexpr uint16_t MEM_EXTENDED = 2;
constexpr uint16_t MEM_EXPANDED = 3;
constexpr uint16_t MEM_EXTENDED_OR_VIRTUAL = 4;
constexpr uint16_t MEM_EXPANDED_OR_VIRTUAL = 5;
constexpr uint16_t ORIENT_PORTRAIT = 0;
constexpr uint16_t ORIENT_LANDSCAPE = 1;

#pragma pack(push, 1)
struct ConfigBlock {
    char magic[4];  // "PXR_"
    uint8_t normal_colour;
    uint8_t inverse_colour;
    uint8_t bright_colour;
    uint8_t dim_colour;
    uint16_t printer_port;
    uint16_t printer_type;
    uint16_t dither_method;
    uint16_t memory_type;
    uint16_t orientation;
    uint16_t fit_to_frame;
    uint16_t detailed_names;
    uint16_t memory_overhead_kb;
    uint16_t eject_delay;
    uint16_t page_numbers;
    uint16_t floppy_beep;
    uint16_t version;  // 0x0300
    uint8_t revision;  // 'a'
    char program_path[81];
};
#pragma pack(pop)

static_assert(sizeof(ConfigBlock) == 114);

}  // namespace pxr

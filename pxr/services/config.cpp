// The settings record as initialised data of the PXR executable. The installer rewrites the
// stored copy at the file offset of pxr_stored_config_block (tools/config_offset.sh finds it
// after linking), so the symbol must stay an initialised, writable object of its own.
#include "pxr/services/config.h"

namespace {

constexpr pxr::ConfigBlock STORED_DEFAULTS = {
    {'P', 'X', 'R', '_'},
    0x1E,  // normal_colour
    0x71,  // inverse_colour
    0x1F,  // bright_colour
    0x1B,  // dim_colour
    0,     // printer_port: LPT1
    pxr::PRINTER_POSTSCRIPT,
    pxr::DITHER_DIFFUSION,
    pxr::MEM_VIRTUAL,
    pxr::ORIENT_LANDSCAPE,
    1,       // fit_to_frame
    1,       // detailed_names
    48,      // memory_overhead_kb
    10,      // eject_delay
    1,       // page_numbers
    1,       // floppy_beep
    0x0300,  // version 3.0
    'a',     // revision
    {},      // program_path: empty
};

}  // namespace

extern "C" {
// Lands in .data: initialised, non-const, and kept even though only config() refers to it.
__attribute__((used)) pxr::ConfigBlock pxr_stored_config_block = STORED_DEFAULTS;
}

namespace pxr {

ConfigBlock default_config_block() {
    return STORED_DEFAULTS;
}

ConfigBlock& config() {
    return pxr_stored_config_block;
}

}  // namespace pxr

/*
 * Maps a printer type to one of two constant language tables.
 */
#include "pxr/print/printer_language.h"

#include "common/config_block.h"

namespace pxr {

const PrinterLanguage& printer_language(uint16_t printer_type) {
    return printer_type == PRINTER_POSTSCRIPT ? POSTSCRIPT_LANGUAGE : LASERJET_LANGUAGE;
}

}  // namespace pxr

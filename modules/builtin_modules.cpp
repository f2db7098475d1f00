// The built-in modules that entry stubs can name.
#include <cstring>

#include "module_api/module_binding.h"

namespace pxr {

// A const at namespace scope has internal linkage by default, so extern is what lets the table
// below point at objects defined elsewhere.
extern const BuiltinModule INIT_MODULE;
extern const BuiltinModule SCRD_MODULE;
extern const BuiltinModule CFLT_MODULE;
extern const BuiltinModule GIF_MODULE;
extern const BuiltinModule PCX_MODULE;
extern const BuiltinModule BMP_MODULE;
extern const BuiltinModule TIFF_MODULE;
extern const BuiltinModule PNG_MODULE;
extern const BuiltinModule JPEG_MODULE;
extern const BuiltinModule TGA_MODULE;
extern const BuiltinModule PNM_MODULE;
extern const BuiltinModule WEBP_MODULE;
extern const BuiltinModule HEIF_MODULE;

namespace {

const BuiltinModule* const BUILTIN_MODULES[] = {
    &INIT_MODULE, &SCRD_MODULE, &CFLT_MODULE, &GIF_MODULE, &PCX_MODULE,  &BMP_MODULE,  &TIFF_MODULE,
    &PNG_MODULE,  &JPEG_MODULE, &TGA_MODULE,  &PNM_MODULE, &WEBP_MODULE, &HEIF_MODULE,
};

}  // namespace

// Searches in table order and returns the first match, or null when no id matches.
const BuiltinModule* find_builtin_module(const char* id) {
    for (const BuiltinModule* module : BUILTIN_MODULES) {
        // Compares at most MODULE_ID_SIZE characters, so an id that fills the whole field needs no
        // terminator, and anything past that length is ignored.
        if (std::strncmp(module->id, id, MODULE_ID_SIZE) == 0) {
            return module;
        }
    }
    return nullptr;
}

}  // namespace pxr

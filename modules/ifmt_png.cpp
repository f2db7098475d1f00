// Image format module "PNG": the module entries over decode_png.
#include "module_api/module_binding.h"
#include "modules/decode_formats.h"

namespace pxr {

namespace {

uint16_t query_image(uint8_t*, ImageInfo* info, const char* file_name) {
    return query_file(decode_png, info, file_name);
}

uint16_t read_image(uint8_t*, ImageInfo* info, const char* file_name, LineCallback callback,
                    uint16_t) {
    return read_file_lines(decode_png, info, file_name, callback);
}

// The static_cast makes the compiler check each function against its entry type before the
// reinterpret_cast erases the signature; without it, a changed parameter list would still compile.
const AnyEntry ENTRIES[] = {
    reinterpret_cast<AnyEntry>(static_cast<QueryImageEntry>(query_image)),
    reinterpret_cast<AnyEntry>(static_cast<ReadImageEntry>(read_image)),
};

}  // namespace

// A const at namespace scope has internal linkage by default; this extern declaration lets other
// source files link to the module.
extern const BuiltinModule PNG_MODULE;
const BuiltinModule PNG_MODULE = {"PNG", 2, ENTRIES, decode_png};

}  // namespace pxr

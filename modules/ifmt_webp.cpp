// Image format module "WEBP": the module entries over decode_webp.
#include "module_api/module_binding.h"
#include "modules/decode_formats.h"

namespace pxr {

namespace {

uint16_t query_image(uint8_t*, ImageInfo* info, const char* file_name) {
    return query_file(decode_webp, info, file_name);
}

uint16_t read_image(uint8_t*, ImageInfo* info, const char* file_name, LineCallback callback,
                    uint16_t) {
    return read_file_lines(decode_webp, info, file_name, callback);
}

// The inner static_cast makes the compiler check each function against its entry type before
// reinterpret_cast erases the signature. The order and number of entries must match the count 2
// given below.
const AnyEntry ENTRIES[] = {
    reinterpret_cast<AnyEntry>(static_cast<QueryImageEntry>(query_image)),
    reinterpret_cast<AnyEntry>(static_cast<ReadImageEntry>(read_image)),
};

}  // namespace

// A const at namespace scope is otherwise local to its file.
extern const BuiltinModule WEBP_MODULE;
const BuiltinModule WEBP_MODULE = {"WEBP", 2, ENTRIES, decode_webp};

}  // namespace pxr

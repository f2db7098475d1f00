// Image format module "TIFF": decoding is not built yet; every file is a file error.
#include "modules/module_binding.h"

namespace pxr {

namespace {

uint16_t query_image(uint8_t*, ImageInfo*, const char*) {
    return 1;
}

uint16_t read_image(uint8_t*, ImageInfo*, const char*, LineCallback, uint16_t) {
    return 1;
}

const AnyEntry ENTRIES[] = {
    reinterpret_cast<AnyEntry>(static_cast<QueryImageEntry>(query_image)),
    reinterpret_cast<AnyEntry>(static_cast<ReadImageEntry>(read_image)),
};

}  // namespace

extern const BuiltinModule TIFF_MODULE;
const BuiltinModule TIFF_MODULE = {"TIFF", 2, ENTRIES};

}  // namespace pxr

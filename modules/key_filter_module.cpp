// Key filter module "CFLT" (not built yet): passes every key unchanged.
#include "modules/module_binding.h"

namespace pxr {

namespace {

uint16_t filter_key(uint8_t*, uint16_t key) {
    return key;
}

const AnyEntry ENTRIES[] = {
    reinterpret_cast<AnyEntry>(static_cast<KeyFilterEntry>(filter_key)),
};

}  // namespace

extern const BuiltinModule CFLT_MODULE;
const BuiltinModule CFLT_MODULE = {"CFLT", 1, ENTRIES};

}  // namespace pxr

// Initialisation module "INIT": marks start-up as done (not built yet).
#include "modules/module_binding.h"

namespace pxr {

namespace {

uint16_t init_entry(uint8_t*, uint32_t, uint8_t*) {
    return 1;
}

const AnyEntry ENTRIES[] = {
    reinterpret_cast<AnyEntry>(static_cast<InitEntry>(init_entry)),
};

}  // namespace

extern const BuiltinModule INIT_MODULE;
const BuiltinModule INIT_MODULE = {"INIT", 1, ENTRIES};

}  // namespace pxr

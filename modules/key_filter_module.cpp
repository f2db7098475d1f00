// Key filter module "CFLT": gives terminals that keep F1 or F2 for themselves another way to
// press them. Ctrl-P acts as F1 and Ctrl-F as F2; every other key passes unchanged.
#include "common/console.h"
#include "module_api/module_binding.h"

namespace pxr {

namespace {

constexpr uint16_t KEY_CTRL_F = 0x0006;
constexpr uint16_t KEY_CTRL_P = 0x0010;

uint16_t filter_key(uint8_t*, uint16_t key) {
    switch (key) {
        case KEY_CTRL_P:
            return KEY_F1;
        case KEY_CTRL_F:
            return KEY_F2;
        default:
            return key;
    }
}

const AnyEntry ENTRIES[] = {
    reinterpret_cast<AnyEntry>(static_cast<KeyFilterEntry>(filter_key)),
};

}  // namespace

extern const BuiltinModule CFLT_MODULE;
const BuiltinModule CFLT_MODULE = {"CFLT", 1, ENTRIES};

}  // namespace pxr

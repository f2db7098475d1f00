// Screen driver module "SCRD" (not built yet).
#include "modules/module_binding.h"

namespace pxr {

namespace {

uint16_t screen_init(uint8_t*) {
    return 1;
}
void draw_text(uint8_t*, uint8_t*, const char*, uint16_t, uint16_t, uint8_t) {}
void clear_screen(uint8_t*, uint8_t*, uint8_t) {}
void clear_row(uint8_t*, uint8_t*, uint16_t, uint8_t) {}

const AnyEntry ENTRIES[] = {
    reinterpret_cast<AnyEntry>(static_cast<ScreenInitEntry>(screen_init)),
    reinterpret_cast<AnyEntry>(static_cast<DrawTextEntry>(draw_text)),
    reinterpret_cast<AnyEntry>(static_cast<DrawTextEntry>(draw_text)),
    reinterpret_cast<AnyEntry>(static_cast<ClearScreenEntry>(clear_screen)),
    reinterpret_cast<AnyEntry>(static_cast<ClearRowEntry>(clear_row)),
};

}  // namespace

extern const BuiltinModule SCRD_MODULE;
const BuiltinModule SCRD_MODULE = {"SCRD", 5, ENTRIES};

}  // namespace pxr

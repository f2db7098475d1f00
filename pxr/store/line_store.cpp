// Placeholder until this unit is built.
#include "pxr/store/line_store.h"

namespace pxr {

LineStore line_store = {};
void line_store_select(StoreBackEnd*, uint16_t) {}
int line_store_allocate() {
    return 0;
}
void line_store_put(const uint8_t*, uint16_t) {}
uint8_t* line_store_get(uint16_t) {
    return nullptr;
}
void line_store_release() {}

}  // namespace pxr

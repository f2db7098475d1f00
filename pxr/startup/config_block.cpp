// Placeholder until this unit is built.
#include "pxr/startup/config_block.h"

namespace pxr {

ConfigBlock default_config_block() {
    return ConfigBlock{};
}
ConfigBlock& config() {
    static ConfigBlock block = default_config_block();
    return block;
}

}  // namespace pxr

// Fuzz target: the start-up scan and the on-demand loads over an arbitrary PXR.RES body.
// The input after its first two bytes is the chain of resources; those two bytes are the
// resource count, so that the header itself is always well formed.
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/console.h"
#include "platform/real_memory.h"
#include "platform/testing/test_platform.h"
#include "pxr/services/config.h"
#include "pxr/services/format_module.h"
#include "pxr/services/message_table.h"
#include "pxr/services/resources.h"

namespace {

std::string resource_file(const uint8_t* data, size_t size) {
    std::string file("VRAXRSRC");
    file.append(65, '\0');
    file.push_back(size > 0 ? static_cast<char>(data[0]) : 0);
    file.push_back(size > 1 ? static_cast<char>(data[1]) : 0);
    if (size > 2) {
        file.append(reinterpret_cast<const char*>(data) + 2, size - 2);
    }
    return file;
}

void exercise_loaded_file() {
    for (int i = 0; i < pxr::format_count; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "A.%.3s", pxr::format_table[i].extension);
        pxr::find_format_module(name);
    }
    pxr::unload_other_modules("A.GIF", "");
    pxr::far_free(pxr::load_resource("RMAP", pxr::RES_NO_NUMBER));
    pxr::far_free(pxr::load_resource("LJFT", 1));
    pxr::filter_key(0x0010);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto* tp = new pxr::TestPlatform(pxr::TestPlatformOptions{64});
    pxr::reset_resources();
    pxr::reset_message_table();
    pxr::config() = pxr::default_config_block();
    pxr::screen_address = nullptr;
    tp->write_host_file("PXR.RES", resource_file(data, size));
    if (pxr::load_resources()) {
        exercise_loaded_file();
    }
    pxr::reset_resources();
    return 0;
}

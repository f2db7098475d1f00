// Shared set-up of the resource fuzz targets: one test platform for the whole run (a drive
// map over a temporary folder), an input written there as a file, and the checks that end a
// run as a crash when an operation breaks its promises.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/resfile.h"
#include "platform/real_memory.h"
#include "platform/testing/test_platform.h"

namespace pxr::fuzzing {

inline TestPlatform& fuzz_platform() {
    static TestPlatform* test_platform = new TestPlatform();
    return *test_platform;
}

inline void write_input(const char* name, const uint8_t* data, size_t size) {
    fuzz_platform().write_host_file(name, std::string(reinterpret_cast<const char*>(data), size));
}

inline void require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// Walks every resource, reading its data; the number visited, or -1 when the walk fails.
inline int walk(uint16_t handle) {
    int visited = 0;
    auto visitor = [](ResEntryHeader* entry, uint16_t h, uint16_t, void* context) -> int {
        static uint8_t data[0x10000];
        if (!res_read(data, h, entry->size)) {
            return 0;
        }
        ++*static_cast<int*>(context);
        return 1;
    };
    return res_enumerate(handle, visitor, &visited) ? visited : -1;
}

}  // namespace pxr::fuzzing

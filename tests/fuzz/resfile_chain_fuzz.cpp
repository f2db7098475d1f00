// Any bytes as a resource file: opening, walking, searching, deleting and appending never
// crash, never leak a far block, and keep the chain of a file that walked cleanly intact.
#include <cstring>

#include "tests/fuzz/fuzz_files.h"

using namespace pxr;
using namespace pxr::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_platform();
    write_input("FUZZ.RES", data, size);
    uint32_t free_before = far_free_bytes();
    uint16_t handle = res_open("FUZZ.RES");
    if (handle == 0) {
        require(far_free_bytes() == free_before);
        return 0;
    }
    ResFileHeader header;
    require(res_read_header(&header, handle) != 0);
    int count = walk(handle);
    ResEntryHeader entry;
    res_find(handle, "TEXT", 1, &entry);
    res_find_nth(handle, "TEXT", 1, &entry);
    if (count >= 0 && count < 200) {
        res_first_free_number(handle, "TEXT");
    }
    // The first resource, whatever its type, is deleted again by its key.
    auto first = [](ResEntryHeader* e, uint16_t, uint16_t, void* c) -> int {
        std::memcpy(c, e, sizeof(ResEntryHeader));
        return 0;
    };
    if (count > 0) {
        res_enumerate(handle, first, &entry);
        if (entry.number != RES_NO_NUMBER && res_delete(handle, entry.type, entry.number)) {
            require(walk(handle) == count - 1);
            --count;
        }
    }
    if (count >= 0 && count < 0xFFFF) {
        const char text[] = "appended";
        if (res_append(handle, "TEXT", 77, sizeof text, text)) {
            require(walk(handle) == count + 1);
            require(res_find(handle, "TEXT", 77, &entry) != 0 || count > 0);
        }
    }
    res_close(handle);
    require(far_free_bytes() == free_before);
    return 0;
}

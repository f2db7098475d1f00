// Fuzz target: any bytes as a resource file, walked, listed, searched and shrunk by the
// resource library and the resource mover's listing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/resfile.h"
#include "platform/testing/test_platform.h"
#include "resbox/resbox.h"

namespace {

// Takes one input down two routes over the same file: library calls on an open handle, then the /L
// listing by path once that handle is closed. The listing therefore meets the file as the delete
// and append left it, and it runs even when the open was refused. The walk here ignores a failed
// read and goes on to the next entry.
int read_all(pxr::ResEntryHeader* entry, uint16_t handle, uint16_t, void*) {
    static uint8_t buffer[65536];
    pxr::res_read(buffer, handle, entry->size);
    return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pxr::TestPlatform tp;
    tp.write_host_file("F.RES", std::string(reinterpret_cast<const char*>(data), size));
    uint16_t handle = pxr::res_open("F.RES");
    if (handle != 0) {
        pxr::res_enumerate(handle, read_all, nullptr);
        pxr::ResEntryHeader entry;
        pxr::res_find_nth(handle, "TEXT", 1, &entry);
        if (size < 4096) {
            pxr::res_first_free_number(handle, "TEXT");
        }
        // The key to delete comes from the input itself: type from byte 75, number from bytes 79
        // to 82, low byte first, so 01 02 00 00 gives 513. The size check keeps those reads inside
        // the input.
        if (size >= 85) {
            pxr::res_delete(handle, reinterpret_cast<const char*>(data) + 75,
                            static_cast<uint32_t>(data[79] | data[80] << 8 | data[81] << 16 |
                                                  static_cast<uint32_t>(data[82]) << 24));
        }
        pxr::res_append(handle, "TEXT", 1, 1, "x");
        pxr::res_close(handle);
    }
    char program[] = "RESBOX";
    char path[] = "F.RES";
    char list[] = "/L";
    char* argv[] = {program, path, list};
    pxr::resbox_main(3, argv);
    return 0;
}

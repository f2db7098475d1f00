// Fuzz target: any bytes as a HEIF file (HEIC or AVIF), through the decoder over the library.
#include "modules/decode_fuzz_support.h"

// libheif's AV1 decoder (dav1d) keeps a small block for good when a damaged picture hands it
// no data; that is the library's, not the decoder's.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdav1d.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return pxr::fuzzing::fuzz_decoder(pxr::decode_heif, data, size);
}

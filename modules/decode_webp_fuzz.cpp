// Fuzz target: any bytes as a WebP file (still or animated), through the decoder over the library.
#include "modules/decode_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return pxr::fuzzing::fuzz_decoder(pxr::decode_webp, data, size);
}

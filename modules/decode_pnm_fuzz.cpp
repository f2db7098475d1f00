// Fuzz target: any bytes through the PNM decoder.
#include "modules/decode_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return pxr::fuzzing::fuzz_decoder(pxr::decode_pnm, data, size);
}

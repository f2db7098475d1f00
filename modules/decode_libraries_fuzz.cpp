// Fuzz target: any bytes through the decoders built on image libraries (the first byte
// chooses GIF, PNG, JPEG or TIFF), to exercise our source managers and error paths.
#include "modules/decode_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const pxr::DecodeFunction DECODERS[] = {pxr::decode_gif, pxr::decode_png,
                                                   pxr::decode_jpeg, pxr::decode_tiff};
    if (size < 1) {
        return 0;
    }
    return pxr::fuzzing::fuzz_decoder(DECODERS[data[0] % 4], data + 1, size - 1);
}

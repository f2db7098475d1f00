// What a decode read ahead will take, and which of the pictures waiting for a worker takes
// longest: the workers begin with it, so that the walk's long decodes run beside the short
// ones instead of after them.
#include "pxr/print/read_ahead_plan.h"

namespace pxr::read_ahead {

namespace {

// libjpeg-turbo on one processor, measured on the benchmark's photographs (bench/photos.sh):
// about 2 ns a pixel and 11 ns a compressed byte for a picture of one scan; 11 and 22 for a
// progressive one, whose every scan goes over the whole picture again.
constexpr uint64_t NS_PER_PIXEL = 2, NS_PER_BYTE = 11;
constexpr uint64_t NS_PER_PIXEL_SCANS = 11, NS_PER_BYTE_SCANS = 22;
// The decoder's line buffers: a few lines of the picture in colour.
constexpr uint64_t LINE_BUFFERS = 16;

// A decoder that does not say what it takes may hold its picture whole.
uint64_t whole_picture_bytes(const ImageInfo& info) {
    uint64_t pixels = static_cast<uint64_t>(info.width) * info.height;
    return info.bits_per_pixel == 1 ? pixels / 8 : info.bits_per_pixel > 8 ? pixels * 3 : pixels;
}

}  // namespace

DecodeEstimate estimate_decode(const Settings& settings, const ImageInfo& info,
                               const DecodeWork& work, uint32_t file_bytes) {
    uint64_t pixels = static_cast<uint64_t>(info.width) * info.height;
    DecodeEstimate e;
    // Beside what the decoder takes, a picture held for its frame (interlaced, turned upright)
    // keeps at most the frame's pixels in colour.
    uint64_t frame_pixels = static_cast<uint64_t>(settings.frame_width) * settings.frame_height;
    e.bytes = (work.known ? work.memory_bytes : whole_picture_bytes(info)) + frame_pixels * 3 +
              static_cast<uint64_t>(info.width) * 3 * LINE_BUFFERS;
    bool scans = work.known && work.several_scans;
    e.cost = pixels * (scans ? NS_PER_PIXEL_SCANS : NS_PER_PIXEL) +
             static_cast<uint64_t>(file_bytes) * (scans ? NS_PER_BYTE_SCANS : NS_PER_BYTE);
    return e;
}

Picture* longest_queried(Plan& plan) PXR_REQUIRES(plan.lock) {
    Picture* longest = nullptr;
    for (size_t i = plan.current; i < plan.pictures.size(); ++i) {
        Picture& p = *plan.pictures[i];
        Stage stage = plan.stage(p);
        if (stage == Stage::NOT_OPENED) {
            break;  // files are opened in order
        }
        if (stage == Stage::QUERIED &&
            (longest == nullptr || p.estimate.cost > longest->estimate.cost)) {
            longest = &p;
        }
    }
    return longest;
}

}  // namespace pxr::read_ahead

// WebP decoding through libwebp, reading through the byte source. A still picture is decoded
// incrementally: the file goes to libwebp in pieces and every line is handed over as soon as
// libwebp has finished it. An animation gives its first frame, composed on its canvas. Alpha
// is composited over white; lines are 24-bit RGB. A picture whose EXIF chunk records an
// orientation (a phone's photograph converted with its metadata) is delivered upright,
// unless PXR_EXIF is 0, as JPEG photographs are.
//
// libwebp keeps the decoded picture itself (width x height x 3 bytes, 4 with alpha), so a
// picture is refused with a memory error beyond what the host has available (and never above
// MAX_HELD_PICTURE_BYTES). Every decode keeps its state in its own records.
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "modules/decode_formats.h"
#include "modules/exif_orientation.h"
#include "modules/upright_lines.h"
#include "platform/platform.h"

namespace pxr {

namespace {

constexpr uint32_t FIRST_HEADER_BYTES = 4096;
constexpr uint32_t FEED_BYTES = 64u << 10;
// An animation is decoded from the whole file in memory.
constexpr uint32_t MAX_ANIMATION_FILE_BYTES = 256u << 20;
// The part of an EXIF chunk read for its orientation (IFD 0 comes first).
constexpr uint32_t MAX_EXIF_BYTES = 64u << 10;
constexpr uint8_t EXIF_HEADER[6] = {'E', 'x', 'i', 'f', 0, 0};

struct WebpPicture {
    uint32_t width, height;  // as stored
    bool alpha, animated;
    uint16_t orientation;
};

uint32_t le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The orientation in the file's EXIF chunk: the chunks of the RIFF container are walked from
// the start; 1 when there is none or it cannot be read.
uint16_t exif_chunk_orientation(ByteSource& source) {
    uint8_t header[12];
    if (!source.seek(0) || source.read(header, 12) != 12 || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WEBP", 4) != 0) {
        return ORIENTATION_UPRIGHT;
    }
    uint64_t end = std::min<uint64_t>(8ull + le32(header + 4), source.size());
    uint64_t at = 12;
    uint8_t chunk[8];
    while (at + 8 <= end && source.seek(static_cast<uint32_t>(at)) && source.read(chunk, 8) == 8) {
        uint32_t size = le32(chunk + 4);
        if (std::memcmp(chunk, "EXIF", 4) == 0) {
            uint32_t count = std::min<uint64_t>({size, MAX_EXIF_BYTES, end - at - 8});
            // The chunk holds the TIFF-form block, usually without the JPEG marker's "Exif".
            std::vector<uint8_t> block(EXIF_HEADER, EXIF_HEADER + sizeof EXIF_HEADER);
            block.resize(sizeof EXIF_HEADER + count);
            if (source.read(block.data() + sizeof EXIF_HEADER, count) != count) {
                return ORIENTATION_UPRIGHT;
            }
            bool marked = count >= 6 && std::memcmp(block.data() + 6, EXIF_HEADER, 6) == 0;
            const uint8_t* data = block.data() + (marked ? 6 : 0);
            return exif_orientation(data, static_cast<uint32_t>(block.size() - (marked ? 6 : 0)));
        }
        at += 8ull + size + (size & 1);
    }
    return ORIENTATION_UPRIGHT;
}

uint16_t result_of(VP8StatusCode status) {
    return status == VP8_STATUS_OUT_OF_MEMORY ? RESULT_NO_MEMORY : RESULT_FILE_ERROR;
}

// The bitstream features from the start of the file; optional chunks before the picture data
// (a colour profile) may need more than the first piece.
bool read_features(ByteSource& source, WebpPicture* picture) {
    uint32_t size = source.size();
    uint32_t want = size < FIRST_HEADER_BYTES ? size : FIRST_HEADER_BYTES;
    while (want > 0) {
        auto* data = static_cast<uint8_t*>(std::malloc(want));
        if (data == nullptr || !source.seek(0) || source.read(data, want) != want) {
            std::free(data);
            return false;
        }
        WebPBitstreamFeatures features;
        VP8StatusCode status = WebPGetFeatures(data, want, &features);
        std::free(data);
        if (status == VP8_STATUS_OK) {
            picture->width = static_cast<uint32_t>(features.width);
            picture->height = static_cast<uint32_t>(features.height);
            picture->alpha = features.has_alpha != 0;
            picture->animated = features.has_animation != 0;
            picture->orientation =
                exif_orientation_wanted() ? exif_chunk_orientation(source) : ORIENTATION_UPRIGHT;
            return source.seek(0);
        }
        if (status != VP8_STATUS_NOT_ENOUGH_DATA || want == size) {
            return false;
        }
        want = size - want < want ? size : 2 * want;
    }
    return false;
}

// Stored rows `from` to `to` - 1 of a decoded RGB or RGBA picture, composited over white.
uint16_t deliver_rows(const uint8_t* rgba, int stride, bool alpha, uint32_t from, uint32_t to,
                      UprightLines& out) {
    for (uint32_t y = from; y < to; ++y) {
        const uint8_t* row = rgba + static_cast<size_t>(y) * static_cast<size_t>(stride);
        uint8_t* line = out.stored_line();
        if (alpha) {
            for (uint32_t x = 0; x < out.stored_width(); ++x) {
                for (int c = 0; c < 3; ++c) {
                    line[3 * x + c] = over_white(row[4 * x + c], row[4 * x + 3]);
                }
            }
        } else {
            std::memcpy(line, row, static_cast<size_t>(out.stored_width()) * 3);
        }
        uint16_t result = out.put(y);
        if (result != RESULT_OK) {
            return result;
        }
    }
    return RESULT_OK;
}

// One incremental decode of a still picture.
struct StillDecode {
    WebPIDecoder* decoder = nullptr;
    uint8_t* piece = nullptr;
    ~StillDecode() {
        if (decoder != nullptr) {
            WebPIDelete(decoder);
        }
        std::free(piece);
    }
};

// Hands over the rows libwebp has finished since `*delivered`.
uint16_t deliver_finished(WebPIDecoder* decoder, const WebpPicture& picture, uint32_t* delivered,
                          UprightLines& out) {
    int last_y = 0, width = 0, height = 0, stride = 0;
    const uint8_t* rgba = WebPIDecGetRGB(decoder, &last_y, &width, &height, &stride);
    if (rgba == nullptr || last_y <= 0) {
        return RESULT_OK;
    }
    if (static_cast<uint32_t>(width) != picture.width ||
        static_cast<uint32_t>(height) != picture.height) {
        return RESULT_FILE_ERROR;
    }
    uint32_t finished = static_cast<uint32_t>(last_y);
    uint16_t result = deliver_rows(rgba, stride, picture.alpha, *delivered, finished, out);
    *delivered = finished;
    return result;
}

uint16_t decode_still(ByteSource& source, const WebpPicture& picture, UprightLines& out) {
    StillDecode d;
    d.decoder = WebPINewRGB(picture.alpha ? MODE_RGBA : MODE_RGB, nullptr, 0, 0);
    d.piece = static_cast<uint8_t*>(std::malloc(FEED_BYTES));
    if (d.decoder == nullptr || d.piece == nullptr) {
        return RESULT_NO_MEMORY;
    }
    uint32_t delivered = 0;
    for (;;) {
        uint32_t count = source.read(d.piece, FEED_BYTES);
        if (count == 0) {
            return RESULT_FILE_ERROR;  // the file ends before the picture does
        }
        VP8StatusCode status = WebPIAppend(d.decoder, d.piece, count);
        if (status != VP8_STATUS_OK && status != VP8_STATUS_SUSPENDED) {
            return result_of(status);
        }
        uint16_t result = deliver_finished(d.decoder, picture, &delivered, out);
        if (result != RESULT_OK) {
            return result;
        }
        if (status == VP8_STATUS_OK) {
            return delivered == picture.height ? out.finish() : RESULT_FILE_ERROR;
        }
    }
}

// The first frame of an animation, from the whole file.
struct AnimationDecode {
    uint8_t* file = nullptr;
    WebPAnimDecoder* decoder = nullptr;
    ~AnimationDecode() {
        if (decoder != nullptr) {
            WebPAnimDecoderDelete(decoder);
        }
        std::free(file);
    }
};

uint16_t decode_first_frame(ByteSource& source, const WebpPicture& picture, UprightLines& out) {
    uint32_t size = source.size();
    if (size > MAX_ANIMATION_FILE_BYTES) {
        return RESULT_NO_MEMORY;
    }
    AnimationDecode d;
    d.file = static_cast<uint8_t*>(std::malloc(size));
    if (d.file == nullptr) {
        return RESULT_NO_MEMORY;
    }
    if (source.read(d.file, size) != size) {
        return RESULT_FILE_ERROR;
    }
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) {
        return RESULT_FILE_ERROR;
    }
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    WebPData data = {d.file, size};
    d.decoder = WebPAnimDecoderNew(&data, &options);
    WebPAnimInfo info;
    if (d.decoder == nullptr || !WebPAnimDecoderGetInfo(d.decoder, &info) ||
        info.canvas_width != picture.width || info.canvas_height != picture.height) {
        return RESULT_FILE_ERROR;
    }
    uint8_t* canvas = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(d.decoder, &canvas, &timestamp) || canvas == nullptr) {
        return RESULT_FILE_ERROR;
    }
    int stride = static_cast<int>(4 * picture.width);
    uint16_t result = deliver_rows(canvas, stride, true, 0, picture.height, out);
    return result == RESULT_OK ? out.finish() : result;
}

}  // namespace

uint16_t decode_webp(DecodeContext& context, ImageInfo* info) {
    ByteSource& source = context.source();
    WebpPicture picture = {};
    if (!read_features(source, &picture)) {
        return RESULT_FILE_ERROR;
    }
    uint16_t size = picture_size_result(picture.width, picture.height);
    if (size != RESULT_OK) {
        return size;
    }
    bool swap = orientation_swaps_sides(picture.orientation);
    set_rgb_image(info, swap ? picture.height : picture.width,
                  swap ? picture.width : picture.height);
    if (!context.reads_lines()) {
        return RESULT_OK;
    }
    // What libwebp will hold: the decoded picture, four bytes a pixel at most.
    uint64_t held = static_cast<uint64_t>(picture.width) * picture.height * 4;
    uint64_t available = platform().system->available_memory();
    if (held > MAX_HELD_PICTURE_BYTES || (available != 0 && held > available)) {
        return RESULT_NO_MEMORY;
    }
    UprightLines out(*info, context, 0, picture.orientation, true);
    if (!out.ready()) {
        return RESULT_NO_MEMORY;
    }
    return picture.animated ? decode_first_frame(source, picture, out)
                            : decode_still(source, picture, out);
}

}  // namespace pxr

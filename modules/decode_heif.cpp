// HEIF decoding through libheif (HEIC pictures coded with HEVC, AVIF pictures coded with AV1),
// reading through the byte source: the primary picture, with the rotation, mirroring and crop
// that the file records applied by libheif (so the reported size is the upright one), in
// 8-bit RGB (deeper samples are scaled down by libheif); alpha is composited over white.
//
// libheif decodes the whole picture before the first line goes out; a picture whose coded
// planes and RGB samples would need more than the host has available (or more than
// MAX_HELD_PICTURE_BYTES) is refused with a memory error. EXIF orientation is not applied on
// top of the file's own turn (phones record both; HEIF readers follow the container). Every
// decode keeps its state (context, handle, picture) in its own records.
#include <libheif/heif.h>

#include <cstring>

#include "modules/decode_formats.h"
#include "modules/upright_lines.h"
#include "platform/platform.h"

namespace pxr {

namespace {

// libheif reads the file through the byte source.
int64_t source_position(void* userdata) {
    return static_cast<ByteSource*>(userdata)->position();
}

int source_read(void* data, size_t size, void* userdata) {
    auto* source = static_cast<ByteSource*>(userdata);
    return size <= UINT32_MAX && source->read(data, static_cast<uint32_t>(size)) == size ? 0 : 1;
}

int source_seek(int64_t position, void* userdata) {
    auto* source = static_cast<ByteSource*>(userdata);
    return position >= 0 && position <= UINT32_MAX && source->seek(static_cast<uint32_t>(position))
               ? 0
               : 1;
}

heif_reader_grow_status source_wait(int64_t target_size, void* userdata) {
    auto* source = static_cast<ByteSource*>(userdata);
    return target_size <= static_cast<int64_t>(source->size())
               ? heif_reader_grow_status_size_reached
               : heif_reader_grow_status_size_beyond_eof;
}

const heif_reader SOURCE_READER = {1, source_position, source_read, source_seek, source_wait};

uint16_t result_of(const heif_error& error) {
    return error.code == heif_error_Memory_allocation_error ? RESULT_NO_MEMORY : RESULT_FILE_ERROR;
}

// The library's records for one decode, released in reverse order.
struct HeifDecode {
    bool initialised = false;
    heif_context* context = nullptr;
    heif_image_handle* handle = nullptr;
    heif_decoding_options* options = nullptr;
    heif_image* picture = nullptr;
    ~HeifDecode() {
        if (picture != nullptr) {
            heif_image_release(picture);
        }
        if (options != nullptr) {
            heif_decoding_options_free(options);
        }
        if (handle != nullptr) {
            heif_image_handle_release(handle);
        }
        if (context != nullptr) {
            heif_context_free(context);
        }
        if (initialised) {
            heif_deinit();
        }
    }
};

// Opens the file and finds its primary picture.
uint16_t open_primary(ByteSource& source, HeifDecode& d) {
    heif_error error = heif_init(nullptr);
    if (error.code != heif_error_Ok) {
        return RESULT_FILE_ERROR;
    }
    d.initialised = true;
    d.context = heif_context_alloc();
    if (d.context == nullptr) {
        return RESULT_NO_MEMORY;
    }
    // Beyond what can be printed, so that such a picture is told too large (below) rather
    // than refused as damaged; what is decoded is bounded by picture_fits.
    heif_context_set_maximum_image_size_limit(d.context, static_cast<int>(4 * MAX_PICTURE_SIDE));
    error = heif_context_read_from_reader(d.context, &SOURCE_READER, &source, nullptr);
    if (error.code != heif_error_Ok) {
        return result_of(error);
    }
    error = heif_context_get_primary_image_handle(d.context, &d.handle);
    return error.code == heif_error_Ok ? RESULT_OK : result_of(error);
}

// Composites one RGBA row over white; premultiplied samples already hold colour x alpha.
void flatten_row(const uint8_t* rgba, uint32_t width, bool premultiplied, uint8_t* out) {
    for (uint32_t x = 0; x < width; ++x) {
        uint32_t alpha = rgba[4 * x + 3];
        for (int c = 0; c < 3; ++c) {
            uint32_t v = rgba[4 * x + c];
            uint32_t white = v + 255 - alpha;
            out[3 * x + c] = premultiplied ? static_cast<uint8_t>(white > 255 ? 255 : white)
                                           : over_white(v, alpha);
        }
    }
}

uint16_t deliver_picture(const HeifDecode& d, bool alpha, uint32_t height, LineOutput& out) {
    int stride = 0;
    const uint8_t* plane =
        heif_image_get_plane_readonly(d.picture, heif_channel_interleaved, &stride);
    if (plane == nullptr || stride <= 0) {
        return RESULT_FILE_ERROR;
    }
    bool premultiplied = alpha && heif_image_is_premultiplied_alpha(d.picture) != 0;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = plane + static_cast<size_t>(y) * static_cast<size_t>(stride);
        if (alpha) {
            flatten_row(row, out.width(), premultiplied, out.pixels());
        } else {
            std::memcpy(out.pixels(), row, static_cast<size_t>(out.width()) * 3);
        }
        uint16_t result = out.emit(static_cast<uint16_t>(y));
        if (result != RESULT_OK) {
            return result;
        }
    }
    return RESULT_OK;
}

// Whether libheif's whole picture may be had: the RGB samples (at most 1 GiB) and, while they
// are converted, the coded planes (three of up to two bytes a sample), within what the host
// has available.
bool picture_fits(const HeifDecode& d, const ImageInfo& info, bool alpha) {
    uint64_t pixels = static_cast<uint64_t>(info.width) * info.height;
    uint64_t samples = pixels * (alpha ? 4 : 3);
    uint64_t planes =
        pixels * 3 * (heif_image_handle_get_luma_bits_per_pixel(d.handle) > 8 ? 2 : 1);
    uint64_t available = platform().system->available_memory();
    return samples <= MAX_HELD_PICTURE_BYTES && (available == 0 || samples + planes <= available);
}

uint16_t read_picture(HeifDecode& d, const ImageInfo& info, DecodeContext& context) {
    bool alpha = heif_image_handle_has_alpha_channel(d.handle) != 0;
    if (!picture_fits(d, info, alpha)) {
        return RESULT_NO_MEMORY;
    }
    LineOutput out(info, context);
    d.options = heif_decoding_options_alloc();
    if (!out.ready() || d.options == nullptr) {
        return RESULT_NO_MEMORY;
    }
    d.options->convert_hdr_to_8bit = 1;
    heif_error error = heif_decode_image(
        d.handle, &d.picture, heif_colorspace_RGB,
        alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, d.options);
    if (error.code != heif_error_Ok) {
        return result_of(error);
    }
    if (heif_image_get_width(d.picture, heif_channel_interleaved) != info.width ||
        heif_image_get_height(d.picture, heif_channel_interleaved) != info.height ||
        heif_image_get_bits_per_pixel_range(d.picture, heif_channel_interleaved) != 8) {
        return RESULT_FILE_ERROR;
    }
    return deliver_picture(d, alpha, info.height, out);
}

}  // namespace

uint16_t decode_heif(DecodeContext& context, ImageInfo* info) {
    ByteSource& source = context.source();
    HeifDecode d;
    uint16_t result = open_primary(source, d);
    if (result != RESULT_OK) {
        return result;
    }
    int width = heif_image_handle_get_width(d.handle);
    int height = heif_image_handle_get_height(d.handle);
    if (width <= 0 || height <= 0) {
        return RESULT_FILE_ERROR;
    }
    result = picture_size_result(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    if (result != RESULT_OK) {
        return result;
    }
    set_rgb_image(info, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    return !context.reads_lines() ? RESULT_OK : read_picture(d, *info, context);
}

}  // namespace pxr

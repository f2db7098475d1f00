// GIF decoding through giflib, reading through the byte source: the first picture of the
// file, its local or the global colour table, the transparent colour of its graphic control
// extension shown white, interlaced pictures put back in line order by UprightLines, which
// keeps only the pixels the frame needs.
#include <gif_lib.h>

#include "modules/decode_formats.h"
#include "modules/upright_lines.h"

namespace pxr {

namespace {

int read_from_source(GifFileType* gif, GifByteType* buffer, int count) {
    auto* source = static_cast<ByteSource*>(gif->UserData);
    return count > 0 ? static_cast<int>(source->read(buffer, static_cast<uint32_t>(count))) : 0;
}

uint16_t gif_failure(const GifFileType* gif) {
    return gif->Error == D_GIF_ERR_NOT_ENOUGH_MEM ? RESULT_NO_MEMORY : RESULT_FILE_ERROR;
}

// Closes the file whatever happens to the decoding.
struct GifHandle {
    GifFileType* gif = nullptr;
    ~GifHandle() {
        int ignored = 0;
        if (gif != nullptr) {
            DGifCloseFile(gif, &ignored);
        }
    }
};

// Reads records up to the first image descriptor; notes the transparent colour on the way.
bool find_first_image(GifFileType* gif, int* transparent) {
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
            return false;
        }
        if (type == IMAGE_DESC_RECORD_TYPE) {
            return DGifGetImageDesc(gif) != GIF_ERROR;
        }
        if (type != EXTENSION_RECORD_TYPE) {
            return false;
        }
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
            return false;
        }
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
            *transparent = (block[1] & 1) != 0 ? block[4] : -1;
        }
        while (block != nullptr) {
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
                return false;
            }
        }
    }
}

bool describe(GifFileType* gif, int transparent, ImageInfo* info, uint32_t* colours) {
    const ColorMapObject* map =
        gif->Image.ColorMap != nullptr ? gif->Image.ColorMap : gif->SColorMap;
    if (map == nullptr || map->ColorCount <= 0 || map->ColorCount > 256 || gif->Image.Width <= 0 ||
        gif->Image.Height <= 0) {
        return false;
    }
    // The sides are 16-bit words of the file: never too large.
    uint32_t width = static_cast<uint32_t>(gif->Image.Width);
    uint32_t height = static_cast<uint32_t>(gif->Image.Height);
    uint8_t rgb[256 * 3] = {};
    *colours = static_cast<uint32_t>(map->ColorCount);
    for (uint32_t i = 0; i < *colours; ++i) {
        const GifColorType& c = map->Colors[i];
        bool clear = static_cast<int>(i) == transparent;
        rgb[3 * i] = clear ? 255 : c.Red;
        rgb[3 * i + 1] = clear ? 255 : c.Green;
        rgb[3 * i + 2] = clear ? 255 : c.Blue;
    }
    uint16_t bits = static_cast<uint16_t>(map->BitsPerPixel < 1 ? 1 : map->BitsPerPixel);
    set_palette_image(info, width, height, rgb, *colours, bits);
    return true;
}

// Every line of the picture, in the file's order (the four passes of an interlaced one).
uint16_t read_picture(GifFileType* gif, UprightLines& out) {
    static const uint32_t FIRST[4] = {0, 4, 2, 1};
    static const uint32_t STEP[4] = {8, 8, 4, 2};
    bool interlaced = gif->Image.Interlace;
    uint32_t width = out.stored_width(), height = out.stored_height();
    for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass) {
        uint32_t first = interlaced ? FIRST[pass] : 0, step = interlaced ? STEP[pass] : 1;
        for (uint32_t y = first; y < height; y += step) {
            if (DGifGetLine(gif, out.stored_line(), static_cast<int>(width)) == GIF_ERROR) {
                return gif_failure(gif);
            }
            uint16_t result = out.put(y);
            if (result != RESULT_OK) {
                return result;
            }
        }
    }
    return out.finish();
}

}  // namespace

uint16_t decode_gif(DecodeContext& context, ImageInfo* info) {
    ByteSource& source = context.source();
    int error = 0;
    GifHandle handle;
    handle.gif = DGifOpen(&source, read_from_source, &error);
    if (handle.gif == nullptr) {
        return error == D_GIF_ERR_NOT_ENOUGH_MEM ? RESULT_NO_MEMORY : RESULT_FILE_ERROR;
    }
    int transparent = -1;
    uint32_t colours = 0;
    if (!find_first_image(handle.gif, &transparent) ||
        !describe(handle.gif, transparent, info, &colours)) {
        return RESULT_FILE_ERROR;
    }
    if (!context.reads_lines()) {
        return RESULT_OK;
    }
    UprightLines out(*info, context, colours, ORIENTATION_UPRIGHT, !handle.gif->Image.Interlace);
    return out.ready() ? read_picture(handle.gif, out) : RESULT_NO_MEMORY;
}

}  // namespace pxr

// What every image decoder shares: the limits on what a header may claim, filling ImageInfo
// for palette, grey and RGB images, and handing lines to the line callback in the pixel forms
// of the format module interface (packed bits with set = white, palette index bytes, RGB).
#pragma once

#include <cstddef>
#include <cstdint>

#include "module_api/module_interface.h"
#include "modules/decode_context.h"
#include "modules/decode_source.h"

namespace pxr {

// The largest band of lines a decoder reads at once (a picture that must be held before
// delivery is UprightLines' business).
constexpr uint32_t MAX_PICTURE_BYTES = 64u << 20;

// What a header's picture size means: RESULT_OK for 1 to MAX_PICTURE_SIDE pixels a side,
// RESULT_TOO_LARGE beyond, RESULT_FILE_ERROR for a side of 0.
uint16_t picture_size_result(uint64_t width, uint64_t height);

// Fills width, height, the pixel form and the file's colour depth (`bits` for a palette,
// `depth` for grey and RGB), keeping the program's `needs`. A two-entry palette of black
// and white (in either order) makes a 1-bit image; any other palette keeps `bits` (at least
// 2, as index bytes) with its colours; grey images are 8 bits with a grey ramp; RGB images 24
// bits.
void set_palette_image(ImageInfo* info, uint32_t width, uint32_t height, const uint8_t* rgb,
                       uint32_t colours, uint16_t bits);
void set_grey_image(ImageInfo* info, uint32_t width, uint32_t height, uint16_t depth = 8);
void set_rgb_image(ImageInfo* info, uint32_t width, uint32_t height, uint16_t depth = 24);

// Composites a colour over white with an alpha of 0 (transparent) to 255 (opaque).
inline uint8_t over_white(uint32_t value, uint32_t alpha) {
    return static_cast<uint8_t>((value * alpha + 255 * (255 - alpha) + 127) / 255);
}

// The line hand-over. The decoder writes one line into pixels() (one palette index byte per
// pixel for palette and 1-bit images, one grey byte for grey images, three RGB bytes per
// pixel otherwise) and calls emit(index). emit packs 1-bit lines, checks palette indexes and
// hands the line to the context's sink: RESULT_OK, RESULT_ABORTED when the sink asked to stop,
// or RESULT_FILE_ERROR for an index of `colours` or more (palette images; 0 checks nothing).
// Its buffers come from the context's memory.
class LineOutput {
  public:
    LineOutput(const ImageInfo& info, DecodeContext& context, uint32_t colours = 0);
    ~LineOutput();
    LineOutput(const LineOutput&) = delete;
    LineOutput& operator=(const LineOutput&) = delete;

    // False when the line buffer could not be allocated (RESULT_NO_MEMORY).
    bool ready() const { return pixels_ != nullptr; }
    uint8_t* pixels() { return pixels_; }
    uint32_t width() const { return width_; }
    uint32_t pixel_bytes() const { return pixel_bytes_; }
    uint16_t emit(uint16_t index);
    // A 1-bit image's line already in the delivered form (packed, set = white).
    uint16_t emit_packed(uint16_t index, const uint8_t* bits);
    bool one_bit() const { return one_bit_; }
    DecodeContext& context() { return context_; }

  private:
    bool pack_bits();

    DecodeContext& context_;
    uint32_t width_;
    uint32_t pixel_bytes_;
    uint32_t colours_;     // index limit, 0 when not a palette image
    uint8_t white_index_;  // 1-bit images: the index shown white
    bool one_bit_;
    uint8_t* pixels_ = nullptr;
    uint8_t* packed_ = nullptr;
};

// A band of decoded lines on the host heap; at most MAX_PICTURE_BYTES.
class PictureBuffer {
  public:
    PictureBuffer() = default;
    ~PictureBuffer();
    PictureBuffer(const PictureBuffer&) = delete;
    PictureBuffer& operator=(const PictureBuffer&) = delete;
    // Zero-filled room for rows of row_bytes; false when too large or out of memory.
    bool allocate(uint32_t row_bytes, uint32_t rows);
    uint8_t* row(uint32_t y) { return data_ + static_cast<size_t>(y) * row_bytes_; }

  private:
    uint8_t* data_ = nullptr;
    uint32_t row_bytes_ = 0;
};

// Decoders share one signature, the DecodeEntry: with a context that reads no lines only the
// header is read and ImageInfo filled; otherwise the lines follow. Results as read_image's.
using DecodeFunction = DecodeEntry;

// The two module entries over a file named in DOS form, as thin adapters on the main thread:
// the file opened through the platform's file services, far blocks for the buffers, the
// callback as the sink.
uint16_t query_file(DecodeFunction decode, ImageInfo* info, const char* file_name);
uint16_t read_file_lines(DecodeFunction decode, ImageInfo* info, const char* file_name,
                         LineCallback callback);
// The same over any bytes (tests, fuzz targets): far blocks, the callback (null: the header
// alone).
uint16_t decode_bytes(DecodeFunction decode, ByteSource& source, ImageInfo* info,
                      LineCallback callback);

}  // namespace pxr

// Delivering a picture upright, top line first, whatever order and orientation its stored
// lines come in.
//
// Orientations are numbered as EXIF and TIFF number them, by where the first stored line and
// the first stored column appear in the upright picture:
//   1 top, left (as stored)       2 top, right (mirrored)
//   3 bottom, right (half turn)   4 bottom, left (upside down mirrored)
//   5 left, top (transposed)      6 right, top (turned a quarter clockwise to be upright)
//   7 right, bottom (transversed) 8 left, bottom (turned a quarter anticlockwise)
// In 5 to 8 the upright picture is as wide as the stored one is high.
//
// A decoder hands over stored lines; when the stored order is the upright order (1 and 2,
// stored lines in order) each goes out at once, otherwise the picture is held until it is
// complete and delivered by finish(). A held picture keeps only the pixels that the
// program's FrameNeeds name (every pixel without them), in host memory; each stored line or
// piece of one that comes is reported as the decode's progress (DecodeContext::holding), and
// a decode told to stop there ends with RESULT_ABORTED.
//
// One object serves one decode; objects share nothing, so decodes may run on several threads.
#pragma once

#include <cstdint>
#include <vector>

#include "modules/decode_output.h"

namespace pxr {

constexpr uint16_t ORIENTATION_UPRIGHT = 1;

inline bool orientation_swaps_sides(uint16_t orientation) {
    return orientation >= 5 && orientation <= 8;
}

// The largest picture held whole, when the program names no needs.
constexpr uint64_t MAX_HELD_PICTURE_BYTES = 1ull << 30;

class UprightLines {
  public:
    // info: the upright picture as reported (its width and height are the stored ones, swapped
    // for 5 to 8). colours as for LineOutput. in_order: every stored line comes whole, top one
    // first (put); otherwise lines or pieces of lines come in any order (put or put_pixels).
    UprightLines(const ImageInfo& info, DecodeContext& context, uint32_t colours,
                 uint16_t orientation, bool in_order);
    ~UprightLines();
    UprightLines(const UprightLines&) = delete;
    UprightLines& operator=(const UprightLines&) = delete;

    // False when a buffer could not be had (RESULT_NO_MEMORY).
    bool ready() const { return ready_; }
    uint32_t stored_width() const { return stored_width_; }
    uint32_t stored_height() const { return stored_height_; }
    uint32_t pixel_bytes() const { return pixel_bytes_; }
    DecodeContext& context() { return out_.context(); }
    // Room for one whole stored line in the delivery form (LineOutput's pixels).
    uint8_t* stored_line() { return stored_line_; }
    // How many calls of put and put_pixels a held picture takes in all, for its progress
    // (by default its stored height: one put a line).
    void expect_pieces(uint32_t count) { expected_pieces_ = count; }
    // Stored line y from stored_line(). Results as LineOutput::emit; for a held picture
    // RESULT_OK, or RESULT_ABORTED when the decode is to stop.
    uint16_t put(uint32_t y);
    // True when a 1-bit image's stored lines go out as they come, as stored: put_packed then
    // takes a line already packed (set = white) in place of put.
    bool takes_packed() const { return streamed_ && orientation_ == 1 && out_.one_bit(); }
    uint16_t put_packed(uint32_t y, const uint8_t* bits);
    // The pixels first, first + step, ... (count of them) of stored line y, one after another
    // in `pixels` (an interlaced pass). Only when not in order. RESULT_OK, or RESULT_ABORTED
    // when the decode is to stop.
    uint16_t put_pixels(uint32_t y, uint32_t first, uint32_t step, uint32_t count,
                        const uint8_t* pixels);
    // Delivers a held picture (nothing to do when the lines went out as they came).
    uint16_t finish();

  private:
    bool prepare_held(const ImageInfo& info, uint32_t colours);
    void keep(uint32_t y, const uint8_t* pixels, uint32_t first, uint32_t step, uint32_t count);
    uint16_t report_piece();

    LineOutput out_;
    uint16_t orientation_;
    bool streamed_;
    bool ready_ = false;
    uint32_t stored_width_, stored_height_;
    uint32_t pixel_bytes_;
    uint8_t* stored_line_ = nullptr;  // out_'s own line when nothing is turned
    bool own_line_ = false;
    // A held picture: kept_lines x kept_columns of the upright picture.
    std::vector<uint16_t> kept_lines_, kept_columns_;  // upright coordinates, ascending
    std::vector<int32_t> line_slot_, column_slot_;     // upright coordinate -> slot, or -1
    uint8_t* held_ = nullptr;
    uint32_t pieces_ = 0;  // of a held picture, put so far
    uint32_t expected_pieces_;
};

}  // namespace pxr

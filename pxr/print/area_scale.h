// Scaling by area, for pictures fitted to the frame: a reduced picture's frame pixel is the
// mean of the image pixels under it (a box filter, each image pixel weighed by how much of it
// the frame pixel covers), an enlarged picture's frame pixel is interpolated between the four
// image pixels around its centre (bilinear). The frame pixel j covers image columns
// [j * ratio, (j + 1) * ratio), as the scale table's entry j starts there; the printed size
// is the table's.
//
// The lines are taken as the decoder delivers them, top first, and each frame line is written
// as soon as the last image line under it has come: besides the frame picture only two frame
// lines of sums and two of interpolated pixels are held, never the image.
//
// A picture of more than AREA_EVERY_PIXEL_BYTES (which a decoder that must hold it whole
// would keep) is averaged over AREA_SAMPLES x AREA_SAMPLES image pixels spread evenly under
// each frame pixel, which are named to the decoder as the frame's needs; otherwise every
// pixel counts and no needs are named.
//
// Plain host memory; one object per decode, used on the thread that decodes.
#pragma once

#include <cstdint>
#include <vector>

#include "module_api/module_interface.h"
#include "pxr/print/frame_shape.h"

namespace pxr {

constexpr uint64_t AREA_EVERY_PIXEL_BYTES = 256ull << 20;
constexpr uint32_t AREA_SAMPLES = 8;

// Where the frame lines go: line r at bytes + r * line_bytes, its flag in written[r].
struct FrameRows {
    uint8_t* bytes;
    uint8_t* written;
    uint16_t line_bytes;
    uint16_t line_count;
};

class AreaScaler {
  public:
    // For a shape with a scale table and a form other than packed bits.
    explicit AreaScaler(const FrameShape& shape);
    // False when its tables could not be had.
    bool ready() const { return ready_; }
    // True when the picture is reduced (the ratio is above 1).
    bool reduces() const { return ratio_ > 1.0; }
    // The printed size: the least a decoder may reduce the picture to.
    uint32_t printed_width() const { return printed_width_; }
    uint32_t printed_height() const { return printed_height_; }
    // The image pixels to keep for a decoder that holds the picture; null: every pixel.
    const FrameNeeds* needs() const { return sampled_ ? &needs_ : nullptr; }

    // The decoder delivers the picture reduced to width x height (at least the printed size):
    // the pixels under each frame pixel are taken from that. False when its tables could not
    // be had.
    bool deliver_reduced(uint32_t width, uint32_t height);

    // Image line `index` (in the delivered picture's lines), in the pixel form of the module
    // interface; the frame lines it completes go to `out`. Lines come in order, top first.
    void line(const uint8_t* line, uint32_t index, FrameRows& out);

  private:
    // One side's weights: for each frame pixel of the side, the image pixels that make it and
    // their weights (in 256ths of a pixel), and their sum.
    struct Side {
        std::vector<uint32_t> first;  // frame pixel i's taps are [first[i], first[i + 1])
        std::vector<uint16_t> pixel;
        std::vector<uint16_t> weight;
        std::vector<uint32_t> total;
    };
    bool prepare(uint32_t width, uint32_t height);
    void build_side(Side& side, uint32_t image_side, uint32_t full_side, uint32_t printed) const;
    bool build_lines();
    // The frame line's pixels from image line `line`, weighed across: one sum per frame
    // column and channel, of columns_.total[j] times the pixel's value.
    void weigh_across(const uint8_t* line, uint32_t* out) const;
    void reduce_line(uint32_t index, FrameRows& out);
    void enlarge_line(uint32_t index, FrameRows& out);
    void write_line(uint32_t r, FrameRows& out, const uint64_t* sums) const;

    FrameShape shape_;
    uint32_t channels_;
    double ratio_;
    uint32_t printed_width_, printed_height_;
    uint32_t image_width_ = 0, image_height_ = 0;  // as delivered
    bool sampled_ = false;
    bool ready_ = false;
    Side columns_, lines_;
    // Reduction: for each image line, the first frame line it lies under (or none), its weight
    // there and in the frame line after it; the last image line under each frame line; the
    // sums of frame lines r and r + 1, by r's parity.
    std::vector<uint32_t> line_frame_;
    std::vector<uint16_t> line_weight_, next_weight_;
    std::vector<uint32_t> last_line_;
    std::vector<uint64_t> sums_[2];
    // Enlargement: image lines y - 1 and y weighed across, by y's parity.
    std::vector<uint32_t> across_[2];
    std::vector<uint64_t> mixed_;
    uint32_t next_emit_ = 0;   // the next frame line to write
    int64_t last_index_ = -1;  // the last image line taken
    std::vector<uint16_t> need_columns_, need_lines_;
    FrameNeeds needs_ = {};
};

}  // namespace pxr

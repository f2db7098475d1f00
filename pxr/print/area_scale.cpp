/*
 * Resamples a picture line by line into a frame, by box averaging when it shrinks and by
 * interpolation otherwise. Preparation turns each side into a table of taps, meaning image pixels
 * with integer weights, and from then on a line is only multiplied, added and divided. Each
 * arriving line is first weighed across into frame columns, then mixed down the page, and a
 * finished row is normalised by column total times line total. A change of delivered size rebuilds
 * the tables and restarts the row counter, so it has to precede the lines.
 */
#include "pxr/print/area_scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace pxr {

namespace {

constexpr uint32_t NO_FRAME_LINE = 0xFFFFFFFF;
constexpr uint32_t WHOLE = 256;  // a whole pixel's weight

// For a part between 0 and 1 the result is 0 to 256. A part below 1/512 rounds to 0, and
// build_side then drops that tap.
uint16_t weight_of(double part) {
    return static_cast<uint16_t>(std::lround(part * WHOLE));
}

// The sorted distinct pixels of a side's taps.
std::vector<uint16_t> distinct_pixels(const std::vector<uint16_t>& pixels) {
    std::vector<uint16_t> out(pixels);
    // Neighbouring frame pixels can tap the same image pixel, and unique removes only adjacent
    // repeats, so the sort must come first.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Weighs the taps of every frame column with the value of each image pixel, for one form of
// delivered line: value(x, out) writes the pixel's channels.
template <uint32_t CHANNELS, typename Value>
void weigh(const std::vector<uint32_t>& first, const std::vector<uint16_t>& pixel,
           const std::vector<uint16_t>& weight, uint32_t columns, Value value, uint32_t* out) {
    // The sums stay undivided here, since write_line divides once for both directions. 32 bits
    // hold a column of up to 65,793 whole pixels at value 255.
    for (uint32_t j = 0; j < columns; ++j) {
        uint32_t sum[CHANNELS] = {};
        for (uint32_t t = first[j]; t < first[j + 1]; ++t) {
            uint32_t v[CHANNELS];
            value(pixel[t], v);
            for (uint32_t c = 0; c < CHANNELS; ++c) {
                sum[c] += v[c] * weight[t];
            }
        }
        for (uint32_t c = 0; c < CHANNELS; ++c) {
            out[j * CHANNELS + c] = sum[c];
        }
    }
}

}  // namespace

AreaScaler::AreaScaler(const FrameShape& shape)
    : shape_(shape),
      channels_(shape.form == FrameForm::RGB ? 3 : 1),
      ratio_(frame_scale_ratio(shape.image_width, shape.image_height, shape.frame_width,
                               shape.frame_height)),
      printed_width_(std::min<uint32_t>(shape.frame_width, fitted_side(shape.image_width, ratio_))),
      printed_height_(
          std::min<uint32_t>(shape.frame_height, fitted_side(shape.image_height, ratio_))) {
    // Colour of more than 8 bits is counted at 3 bytes a pixel, all else at 1. The product is
    // formed in 64 bits so that large sides cannot wrap it.
    uint64_t pixel_bytes = shape.image_bits > 8 ? 3 : 1;
    uint64_t held = uint64_t{shape.image_width} * shape.image_height * pixel_bytes;
    // Must be settled before prepare, because build_side chooses its taps by it and prepare fills
    // the needs from it.
    sampled_ = reduces() && held > AREA_EVERY_PIXEL_BYTES;
    ready_ = prepare(shape.image_width, shape.image_height);
}

bool AreaScaler::deliver_reduced(uint32_t width, uint32_t height) {
    // An unchanged size keeps the tables, the sampling and the place reached. Any other size
    // starts again from the first line, and a zero side leaves the scaler not ready, so line()
    // ignores whatever follows.
    if (width == image_width_ && height == image_height_) {
        return ready_;
    }
    // A reduced picture is small: every one of its pixels counts.
    sampled_ = false;
    next_emit_ = 0;
    last_index_ = -1;
    ready_ = width != 0 && height != 0 && prepare(width, height);
    return ready_;
}

bool AreaScaler::prepare(uint32_t width, uint32_t height) {
    image_width_ = width;
    image_height_ = height;
    try {
        build_side(columns_, width, shape_.image_width, printed_width_);
        build_side(lines_, height, shape_.image_height, printed_height_);
        if (sampled_) {
            need_columns_ = distinct_pixels(columns_.pixel);
            need_lines_ = distinct_pixels(lines_.pixel);
            // These pointers borrow the storage of the two vectors and hold only while those stay
            // unchanged.
            needs_ = {need_columns_.data(), static_cast<uint32_t>(need_columns_.size()),
                      need_lines_.data(), static_cast<uint32_t>(need_lines_.size())};
        }
        // One entry per printed column and channel; reduction uses only the first across_ buffer,
        // enlargement both.
        size_t row = static_cast<size_t>(printed_width_) * channels_;
        for (auto& a : across_) {
            a.assign(row, 0);
        }
        mixed_.assign(row, 0);
        return build_lines();
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Frame pixel i of a side of `printed` pixels over `image_side` image pixels (full_side in the
// file, more when the decoder reduces the picture): reduced, the
// image pixels under [i * ratio, (i + 1) * ratio) by how much of each it covers (or, sampled,
// AREA_SAMPLES of them spread evenly, alike); enlarged, the two image pixels on either side
// of its centre by nearness.
void AreaScaler::build_side(Side& side, uint32_t image_side, uint32_t full_side,
                            uint32_t printed) const {
    // With a ratio of 4 on a side of 1000 pixels delivered as 500, each box becomes 2 delivered
    // pixels long. The choice between reducing and enlarging still follows ratio_, not this value.
    double ratio = ratio_ * image_side / full_side;  // of the picture as delivered
    side.first.assign(1, 0);
    side.pixel.clear();
    side.weight.clear();
    side.total.assign(printed, 0);
    auto tap = [&](uint32_t pixel, uint16_t weight) {
        if (weight != 0) {
            side.pixel.push_back(static_cast<uint16_t>(std::min(pixel, image_side - 1)));
            side.weight.push_back(weight);
        }
    };
    for (uint32_t i = 0; i < printed; ++i) {
        size_t before = side.pixel.size();
        if (reduces()) {
            double a = i * ratio, b = std::min<double>((i + 1) * ratio, image_side);
            // A box that starts past the end falls back to the last image pixel, so the frame
            // pixel still has something to show.
            if (a >= image_side) {
                a = image_side - 1;
                b = image_side;
            }
            if (sampled_) {
                for (uint32_t k = 0; k < AREA_SAMPLES; ++k) {
                    // Samples sit at the middles of equal parts of the box. Over [0, 3) they fall
                    // at 0.19, 0.56, 0.94, 1.31 and so on, which gives pixels 0, 1 and 2; the test
                    // below keeps each once, so a short box is not weighted unevenly.
                    auto x = static_cast<uint32_t>(a + (k + 0.5) * (b - a) / AREA_SAMPLES);
                    if (side.pixel.size() == before || side.pixel.back() != x) {
                        tap(x, WHOLE);
                    }
                }
            } else {
                for (auto x = static_cast<uint32_t>(a); x < b; ++x) {
                    // The overlap of pixel [x, x + 1) with the box. At ratio 2.5, frame pixel 1
                    // covers [2.5, 5) and taps pixels 2, 3 and 4 with weights 128, 256 and 256.
                    tap(x, weight_of(std::min<double>(b, x + 1) - std::max<double>(a, x)));
                }
            }
            if (side.pixel.size() == before) {
                // Reached when every overlap rounded to 0. Each frame pixel thus has at least one
                // tap and a total above 0.
                tap(static_cast<uint32_t>(a), 1);  // a sliver of the last pixel
            }
        } else {
            // Pixel centres lie at half positions, hence the two halves. At ratio 0.5, frame pixel
            // 1 gives t = 0.25: pixel 0 weighs 192 and pixel 1 weighs 64. Frame pixel 0 would give
            // -0.25 and is held at 0, so it copies pixel 0. At the far edge there is no next pixel
            // and near is 0.
            double t = std::max(0.0, (i + 0.5) * ratio - 0.5);
            auto x = static_cast<uint32_t>(t);
            uint16_t near = x + 1 < image_side ? weight_of(t - x) : 0;
            tap(x, static_cast<uint16_t>(WHOLE - near));
            tap(x + 1, near);
        }
        // Totals are taken from the rounded weights, not from the ratio, so a flat area keeps its
        // exact value after the division.
        for (size_t t = before; t < side.pixel.size(); ++t) {
            side.total[i] += side.weight[t];
        }
        side.first.push_back(static_cast<uint32_t>(side.pixel.size()));
    }
}

// Reduced, an image line lies under one frame line or two neighbours (a box is at least a
// pixel long): which, and with what weights.
bool AreaScaler::build_lines() {
    next_emit_ = 0;
    if (!reduces()) {
        return true;
    }
    // Lines without a tap, as sampling leaves between its samples, keep this mark and are skipped
    // by line().
    line_frame_.assign(image_height_, NO_FRAME_LINE);
    line_weight_.assign(image_height_, 0);
    next_weight_.assign(image_height_, 0);
    last_line_.assign(printed_height_, 0);
    for (uint32_t r = 0; r < printed_height_; ++r) {
        for (uint32_t t = lines_.first[r]; t < lines_.first[r + 1]; ++t) {
            uint32_t y = lines_.pixel[t];
            uint16_t w = lines_.weight[t];
            if (line_frame_[y] == NO_FRAME_LINE) {
                line_frame_[y] = r;
                line_weight_[y] = w;
            } else if (line_frame_[y] == r) {
                line_weight_[y] = static_cast<uint16_t>(line_weight_[y] + w);
            } else if (line_frame_[y] + 1 == r) {
                next_weight_[y] = static_cast<uint16_t>(next_weight_[y] + w);
            } else {
                // The weight of a tap that is not recorded leaves the divisor too, so the row's
                // mean would cover just the lines really added.
                lines_.total[r] -= w;  // cannot happen with boxes of a pixel or more
            }
            last_line_[r] = std::max(last_line_[r], y);
        }
    }
    for (auto& s : sums_) {
        s.assign(static_cast<size_t>(printed_width_) * channels_, 0);
    }
    return true;
}

void AreaScaler::weigh_across(const uint8_t* line, uint32_t* out) const {
    const Side& c = columns_;
    const uint32_t n = printed_width_;
    if (shape_.form == FrameForm::RGB) {
        // The lambdas convert only tapped pixels, so sampling never reads the rest of the line,
        // while a pixel tapped by several columns is converted each time.
        if (shape_.image_bits > 8) {
            weigh<3>(
                c.first, c.pixel, c.weight, n,
                [line](uint32_t x, uint32_t* v) {
                    const uint8_t* p = line + 3 * x;
                    v[0] = p[0], v[1] = p[1], v[2] = p[2];
                },
                out);
        } else {
            const uint8_t(*palette)[3] = shape_.palette;
            weigh<3>(
                c.first, c.pixel, c.weight, n,
                [line, palette](uint32_t x, uint32_t* v) {
                    const uint8_t* p = palette[line[x]];
                    v[0] = p[0], v[1] = p[1], v[2] = p[2];
                },
                out);
        }
    } else if (shape_.image_bits == 1) {
        weigh<1>(
            c.first, c.pixel, c.weight, n,
            [line](uint32_t x, uint32_t* v) {
                // The leftmost pixel is the highest bit: x = 10 tests mask 0x20 of byte 1. A set
                // bit counts as 255.
                v[0] = (line[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
            },
            out);
    } else if (shape_.image_bits <= 8) {
        const uint8_t* grey = shape_.grey_map;
        weigh<1>(
            c.first, c.pixel, c.weight, n,
            [line, grey](uint32_t x, uint32_t* v) { v[0] = grey[line[x]]; }, out);
    } else {
        weigh<1>(
            c.first, c.pixel, c.weight, n,
            [line](uint32_t x, uint32_t* v) { v[0] = rgb_grey(line + 3 * x); }, out);
    }
}

void AreaScaler::line(const uint8_t* line, uint32_t index, FrameRows& out) {
    // A repeated or earlier line is dropped, since adding it again would count its weight twice.
    if (!ready_ || index >= image_height_ || static_cast<int64_t>(index) <= last_index_) {
        return;
    }
    last_index_ = index;
    if (reduces()) {
        if (line_frame_[index] != NO_FRAME_LINE) {
            weigh_across(line, across_[0].data());
            reduce_line(index, out);
        }
    } else {
        // Storing by parity overwrites the line from two back and keeps the one just before, which
        // enlarge_line still needs.
        weigh_across(line, across_[index & 1].data());
        enlarge_line(index, out);
    }
}

void AreaScaler::reduce_line(uint32_t index, FrameRows& out) {
    uint32_t r = line_frame_[index];
    const std::vector<uint32_t>& across = across_[0];
    uint64_t w = line_weight_[index], next = next_weight_[index];
    std::vector<uint64_t>& here = sums_[r & 1];
    for (size_t k = 0; k < across.size(); ++k) {
        here[k] += across[k] * w;
    }
    if (next != 0) {
        std::vector<uint64_t>& after = sums_[(r + 1) & 1];
        for (size_t k = 0; k < across.size(); ++k) {
            after[k] += across[k] * next;
        }
    }
    // Runs after both additions, as this line may be the last one its frame line waits for.
    // Clearing the sums hands the slot to the frame line two further on, which has the same
    // parity.
    while (next_emit_ < printed_height_ && last_line_[next_emit_] <= index) {
        std::vector<uint64_t>& done = sums_[next_emit_ & 1];
        write_line(next_emit_, out, done.data());
        std::fill(done.begin(), done.end(), 0);
        ++next_emit_;
    }
}

// The frame lines whose lower image line has come: each from the two image lines around its
// centre, the line before this one and this one.
void AreaScaler::enlarge_line(uint32_t index, FrameRows& out) {
    while (next_emit_ < printed_height_) {
        uint32_t begin = lines_.first[next_emit_], end = lines_.first[next_emit_ + 1];
        if (lines_.pixel[end - 1] > index) {
            break;
        }
        std::fill(mixed_.begin(), mixed_.end(), 0);
        for (uint32_t t = begin; t < end; ++t) {
            const std::vector<uint32_t>& across = across_[lines_.pixel[t] & 1];
            uint64_t w = lines_.weight[t];
            for (size_t k = 0; k < mixed_.size(); ++k) {
                mixed_[k] += across[k] * w;
            }
        }
        write_line(next_emit_, out, mixed_.data());
        ++next_emit_;
    }
}

// Frame line r from its sums, each divided by the weights it holds; the columns past the
// printed picture white.
void AreaScaler::write_line(uint32_t r, FrameRows& out, const uint64_t* sums) const {
    // Rows beyond the output are dropped, yet the callers still count them as done and move on.
    if (r >= out.line_count) {
        return;
    }
    uint8_t* row = out.bytes + static_cast<size_t>(r) * out.line_bytes;
    std::memset(row, 0xFF, out.line_bytes);
    uint64_t line_total = lines_.total[r];
    for (uint32_t j = 0; j < printed_width_; ++j) {
        uint64_t total = columns_.total[j] * line_total;
        for (uint32_t c = 0; c < channels_; ++c) {
            size_t k = static_cast<size_t>(j) * channels_ + c;
            // Adding half the divisor rounds to nearest: whole pixels of 10 and 11 average 10.5
            // and give 11. A total of 0 gives white instead of a division by zero.
            uint64_t value = total != 0 ? (sums[k] + total / 2) / total : 255;
            row[k] = static_cast<uint8_t>(std::min<uint64_t>(value, 255));
        }
    }
    out.written[r] = 1;
}

}  // namespace pxr

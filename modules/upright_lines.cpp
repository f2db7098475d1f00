/*
 * Turns stored lines in any of eight orientations into upright lines emitted from top to bottom.
 * The constructor picks one of two paths: lines in order with orientation 1 or 2 are emitted
 * straight from put, while other pictures are copied by keep into held memory that finish emits
 * afterwards. For a held picture, choose_kept builds tables from upright coordinates to slots;
 * keep writes through them and finish reads through them. Callers check ready first, then put
 * their lines, then call finish.
 */
#include "modules/upright_lines.h"

#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace pxr {

namespace {

bool mirrors_columns(uint16_t o) {
    return o == 2 || o == 3;
}

bool mirrors_lines(uint16_t o) {
    return o == 3 || o == 4;
}

// For 5 to 8: the upright column a stored line becomes, and the stored column of an upright
// line.
uint32_t column_of_stored_line(uint16_t o, uint32_t y, uint32_t stored_height) {
    return o == 5 || o == 8 ? y : stored_height - 1 - y;
}

uint32_t stored_column_of_line(uint16_t o, uint32_t uy, uint32_t stored_width) {
    return o == 5 || o == 6 ? uy : stored_width - 1 - uy;
}

// Index in a piece of a line holding stored columns first, first + step, ...; -1 when the
// column is not in it.
int64_t piece_index(uint32_t x, uint32_t first, uint32_t step, uint32_t count) {
    // The test against first must come before the unsigned subtraction, which would wrap. With
    // first 1, step 2 and count 3 the piece holds columns 1, 3 and 5: x = 5 gives index 2, x = 7
    // gives -1.
    if (x < first || (x - first) % step != 0 || (x - first) / step >= count) {
        return -1;
    }
    return (x - first) / step;
}

// The coordinates of one side that the frame needs (all of them without needs), each once.
void choose_kept(const uint16_t* wanted, uint32_t wanted_count, uint32_t side,
                 std::vector<uint16_t>& kept, std::vector<int32_t>& slot) {
    slot.assign(side, -1);
    if (wanted == nullptr) {
        kept.resize(side);
        for (uint32_t i = 0; i < side; ++i) {
            kept[i] = static_cast<uint16_t>(i);
            slot[i] = static_cast<int32_t>(i);
        }
        return;
    }
    // Here 0 is just a mark for "wanted", so duplicates collapse and coordinates outside the side
    // are ignored.
    for (uint32_t i = 0; i < wanted_count; ++i) {
        if (wanted[i] < side) {
            slot[wanted[i]] = 0;
        }
    }
    // Slots follow the upright order, whatever order the program named them in.
    kept.clear();
    // Replaces marks by final slots: wanted {9, 1, 4, 1} with side 10 keeps {1, 4, 9} in slots 0,
    // 1 and 2.
    for (uint32_t i = 0; i < side; ++i) {
        if (slot[i] == 0) {
            slot[i] = static_cast<int32_t>(kept.size());
            kept.push_back(static_cast<uint16_t>(i));
        }
    }
}

}  // namespace

// An orientation outside 1 to 8 is taken as 1. The initialisers read members set earlier, so the
// declaration order in the class matters: orientation_ before streamed_ and the stored sides,
// stored_height_ before expected_pieces_.
UprightLines::UprightLines(const ImageInfo& info, DecodeContext& context, uint32_t colours,
                           uint16_t orientation, bool in_order)
    : out_(info, context, colours),
      orientation_(orientation >= 1 && orientation <= 8 ? orientation : 1),
      streamed_(in_order && orientation_ <= 2),
      stored_width_(orientation_swaps_sides(orientation_) ? info.height : info.width),
      stored_height_(orientation_swaps_sides(orientation_) ? info.width : info.height),
      pixel_bytes_(out_.pixel_bytes()),
      expected_pieces_(stored_height_) {
    if (!out_.ready()) {
        return;
    }
    // The decoder writes directly into the output line here, which saves a copy in put.
    if (streamed_ && orientation_ == 1) {
        stored_line_ = out_.pixels();
        ready_ = true;
        return;
    }
    stored_line_ = out_.context().take(stored_width_ * pixel_bytes_);
    own_line_ = true;
    if (stored_line_ == nullptr) {
        return;
    }
    ready_ = streamed_ || prepare_held(info, colours);
}

UprightLines::~UprightLines() {
    // The destructor body runs before out_ is destroyed, so its context can still take the buffer
    // back. A line borrowed from out_ is not returned here.
    if (own_line_) {
        out_.context().give_back(stored_line_);
    }
    std::free(held_);
}

bool UprightLines::prepare_held(const ImageInfo& info, uint32_t colours) {
    const FrameNeeds* needs = info.needs;
    choose_kept(needs != nullptr ? needs->lines : nullptr, needs != nullptr ? needs->line_count : 0,
                info.height, kept_lines_, line_slot_);
    choose_kept(needs != nullptr ? needs->columns : nullptr,
                needs != nullptr ? needs->column_count : 0, info.width, kept_columns_,
                column_slot_);
    // Widened to 64 bits before multiplying, so a huge claimed size cannot wrap below the limit.
    // An available_memory of 0 skips the host check.
    uint64_t bytes =
        static_cast<uint64_t>(kept_lines_.size()) * kept_columns_.size() * pixel_bytes_;
    uint64_t available = platform().system->available_memory();
    if (bytes > MAX_HELD_PICTURE_BYTES || (available != 0 && bytes > available)) {
        return false;
    }
    // Columns the frame does not need stay white, or palette entry 0. Held pixels start as
    // zero pages that only the lines actually stored touch (a file that claims a huge
    // picture and ends early costs no memory).
    uint8_t fill = colours != 0 || info.bits_per_pixel == 1 ? 0 : 0xFF;
    std::memset(out_.pixels(), fill, static_cast<size_t>(info.width) * pixel_bytes_);
    // With no pixels to keep, held_ stays null; calloc of 0 bytes may return null, which would
    // look like a failure.
    if (bytes == 0) {
        return true;
    }
    held_ = static_cast<uint8_t*>(std::calloc(bytes, 1));
    return held_ != nullptr;
}

// Walks the kept upright coordinates and asks whether the piece holds the stored pixel for each,
// so pixels that are not needed are never copied.
void UprightLines::keep(uint32_t y, const uint8_t* pixels, uint32_t first, uint32_t step,
                        uint32_t count) {
    size_t columns = kept_columns_.size();
    if (!orientation_swaps_sides(orientation_)) {
        int32_t slot = line_slot_[mirrors_lines(orientation_) ? stored_height_ - 1 - y : y];
        if (slot < 0) {
            return;
        }
        uint8_t* row = held_ + static_cast<size_t>(slot) * columns * pixel_bytes_;
        for (size_t k = 0; k < columns; ++k) {
            uint32_t ux = kept_columns_[k];
            int64_t i = piece_index(mirrors_columns(orientation_) ? stored_width_ - 1 - ux : ux,
                                    first, step, count);
            if (i >= 0) {
                std::memcpy(row + k * pixel_bytes_, pixels + i * pixel_bytes_, pixel_bytes_);
            }
        }
        return;
    }
    int32_t slot = column_slot_[column_of_stored_line(orientation_, y, stored_height_)];
    if (slot < 0) {
        return;
    }
    // A stored line is one upright column here, so its pixels are spread down the held rows, one
    // in each kept line.
    for (size_t k = 0; k < kept_lines_.size(); ++k) {
        int64_t i = piece_index(stored_column_of_line(orientation_, kept_lines_[k], stored_width_),
                                first, step, count);
        if (i >= 0) {
            std::memcpy(held_ + (k * columns + static_cast<size_t>(slot)) * pixel_bytes_,
                        pixels + i * pixel_bytes_, pixel_bytes_);
        }
    }
}

uint16_t UprightLines::put(uint32_t y) {
    // Keeps the slot lookups in range and stored_height_ - 1 - y from wrapping.
    if (y >= stored_height_) {
        return RESULT_FILE_ERROR;
    }
    if (!streamed_) {
        keep(y, stored_line_, 0, 1, stored_width_);
        return report_piece();
    }
    // Reverses whole pixels, leaving the bytes within each in order. It needs separate source and
    // destination lines, hence the buffer taken in the constructor.
    if (orientation_ == 2) {
        uint8_t* out = out_.pixels();
        for (uint32_t x = 0; x < stored_width_; ++x) {
            std::memcpy(out + static_cast<size_t>(x) * pixel_bytes_,
                        stored_line_ + static_cast<size_t>(stored_width_ - 1 - x) * pixel_bytes_,
                        pixel_bytes_);
        }
    }
    return out_.emit(static_cast<uint16_t>(y));
}

uint16_t UprightLines::put_packed(uint32_t y, const uint8_t* bits) {
    if (!takes_packed() || y >= stored_height_) {
        return RESULT_FILE_ERROR;
    }
    return out_.emit_packed(static_cast<uint16_t>(y), bits);
}

uint16_t UprightLines::put_pixels(uint32_t y, uint32_t first, uint32_t step, uint32_t count,
                                  const uint8_t* pixels) {
    // A step of 0 would divide by zero in piece_index.
    if (streamed_ || y >= stored_height_ || step == 0) {
        return RESULT_FILE_ERROR;
    }
    keep(y, pixels, first, step, count);
    return report_piece();
}

uint16_t UprightLines::report_piece() {
    ++pieces_;
    // The total grows with the count if more pieces come than expected: with 6 expected, the
    // seventh reports 7 of 7.
    uint32_t total = pieces_ > expected_pieces_ ? pieces_ : expected_pieces_;
    return out_.context().holding(pieces_, total) ? RESULT_OK : RESULT_ABORTED;
}

uint16_t UprightLines::finish() {
    if (streamed_) {
        return RESULT_OK;
    }
    size_t columns = kept_columns_.size();
    // Kept columns are ascending and distinct, so a count equal to the width means none is missing
    // and a row can be copied in one go.
    bool whole_lines = columns == out_.width();
    uint8_t* out = out_.pixels();
    for (uint32_t uy = 0; uy < line_slot_.size(); ++uy) {
        int32_t slot = line_slot_[uy];
        // A line without a slot is still emitted, so the indices stay consecutive, but the output
        // line is not refreshed for it.
        if (slot >= 0) {
            const uint8_t* row = held_ + static_cast<size_t>(slot) * columns * pixel_bytes_;
            if (whole_lines) {
                std::memcpy(out, row, columns * pixel_bytes_);
            } else {
                for (size_t k = 0; k < columns; ++k) {
                    std::memcpy(out + static_cast<size_t>(kept_columns_[k]) * pixel_bytes_,
                                row + k * pixel_bytes_, pixel_bytes_);
                }
            }
        }
        uint16_t result = out_.emit(static_cast<uint16_t>(uy));
        if (result != RESULT_OK) {
            return result;
        }
    }
    return RESULT_OK;
}

}  // namespace pxr

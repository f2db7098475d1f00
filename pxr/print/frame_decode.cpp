/*
 * Decodes a picture into its frame. decode_frame_picture connects the decoder to a FrameSink,
 * which passes each delivered line to an AreaScaler or shapes it straight into the frame lines
 * that show it. Returning false from the sink asks the decoder to stop; a changed header or a lack
 * of memory is also kept as a flag, read once the decoder has returned.
 */
#include "pxr/print/frame_decode.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "modules/decode_context.h"

namespace pxr {

bool FrameSink::line(const uint8_t* line, uint16_t index) {
    const FrameShape& shape = d_.shape;
    // The module reads the file's header again when it decodes. A file that changed since the
    // query would deliver lines of another width or pixel form than the frame was prepared for.
    if (record_.width != shape.image_width || record_.height != shape.image_height ||
        record_.bits_per_pixel != shape.image_bits) {
        header_changed_ = true;
        return false;
    }
    if (d_.stop != nullptr && d_.stop->load(std::memory_order_relaxed)) {
        return false;
    }
    if (out_of_memory_) {
        return false;
    }
    if (area_ != nullptr) {
        FrameRows rows = {picture_.frame.bytes, picture_.written.bytes, shape.line_bytes,
                          picture_.line_count};
        area_->line(line, index, rows);
        return count_line();
    }
    // The run is empty when no frame line shows this image line; the line still counts as
    // progress.
    FrameRun run = frame_lines_showing(shape, index);
    if (run.first != run.end) {
        // Shaped once, copied to the other frame lines that show it.
        uint8_t* first = picture_.frame.bytes + static_cast<size_t>(run.first) * shape.line_bytes;
        shape_frame_line(shape, line, first);
        for (uint32_t r = run.first; r < run.end; ++r) {
            if (r != run.first) {
                std::memcpy(picture_.frame.bytes + static_cast<size_t>(r) * shape.line_bytes, first,
                            shape.line_bytes);
            }
            picture_.written.bytes[r] = 1;
        }
    }
    return count_line();
}

// Progress is counted in lines of the file, even when the decoder delivers fewer. If 300 lines
// arrive as 38, the first counts as 1 * 300 / 38 = 7, the second brings the total to 15 and the
// last to exactly 300.
bool FrameSink::count_line() {
    ++delivered_;
    uint32_t counted = delivered_;
    if (delivered_height_ != 0) {
        counted =
            static_cast<uint32_t>(uint64_t{delivered_} * d_.shape.image_height / delivered_height_);
    }
    while (lines_ < counted) {
        if (!watch_.line_shaped(++lines_)) {
            return false;
        }
    }
    return true;
}

bool FrameSink::holding(uint32_t done, uint32_t total) {
    return watch_.holding(done, total);
}

// Nothing can be returned from here, so a failure is left in the flag and the next line() refuses.
void FrameSink::reduced(uint32_t width, uint32_t height) {
    if (area_ == nullptr || !area_->deliver_reduced(width, height)) {
        out_of_memory_ = true;
        return;
    }
    delivered_height_ = height;
}

bool scales_by_area(const FrameShape& shape) {
    return shape.area && shape.scale_table != nullptr && shape.form != FrameForm::BITS;
}

// Zeroed memory matters for the written marks: a frame line that was never filled reads 0. Size 0
// still takes one byte, so that null only means failure.
bool HostBlock::allocate(size_t size) {
    release();
    bytes = static_cast<uint8_t*>(std::calloc(size == 0 ? 1 : size, 1));
    return bytes != nullptr;
}

void HostBlock::release() {
    std::free(bytes);
    bytes = nullptr;
}

// If the second block fails, the first stays held until release() or another allocate().
bool FramePicture::allocate(uint16_t bytes_per_line, uint16_t lines) {
    line_bytes = bytes_per_line;
    line_count = lines;
    return frame.allocate(static_cast<size_t>(bytes_per_line) * lines) && written.allocate(lines);
}

void FramePicture::release() {
    frame.release();
    written.release();
}

DecodeOutcome decode_frame_picture(const FrameDecode& d, const ImageInfo& queried,
                                   FramePicture& picture, LineWatch& watch) {
    DecodeOutcome out;
    out.info = queried;
    std::unique_ptr<AreaScaler> area;
    if (scales_by_area(d.shape)) {
        area.reset(new (std::nothrow) AreaScaler(d.shape));
        if (area == nullptr || !area->ready()) {
            out.result = RESULT_NO_MEMORY;
            return out;
        }
    }
    auto lists =
        std::unique_ptr<NeedLists>(area == nullptr ? new (std::nothrow) NeedLists : nullptr);
    // Without the lists the decode still runs, with needs left null.
    out.info.needs = area != nullptr    ? area->needs()
                     : lists != nullptr ? describe_needs(d.shape, *lists)
                                        : nullptr;
    FrameSink sink(d, out.info, picture, watch, area.get());
    DecodeContext context(*d.source, *d.memory, &sink, d.stop);
    // The printed size is the least the decoder may reduce to, and must be set before the decode
    // starts.
    if (area != nullptr && area->reduces()) {
        context.allow_reduction(area->printed_width(), area->printed_height());
    }
    out.result = d.decode(context, &out.info);
    // Replaces whatever result the decoder gave for being stopped.
    if (sink.out_of_memory()) {
        out.result = RESULT_NO_MEMORY;
    }
    // The needs belong to objects that end with this function, so the returned record must not
    // point to them.
    out.info.needs = nullptr;
    out.header_changed = sink.header_changed();
    return out;
}

uint16_t decode_header(DecodeEntry decode, ByteSource& source, DecodeMemory& memory,
                       ImageInfo* info, DecodeWork* work) {
    DecodeContext context(source, memory, nullptr);
    context.ask_work(work);
    return decode(context, info);
}

}  // namespace pxr

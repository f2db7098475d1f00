// The one way the print job decodes a file, whether a read-ahead worker decodes it before its
// turn or the main thread in its turn: through the decode entry of the built-in code its
// module names, with an explicit DecodeContext (modules/decode_context.h), every delivered
// line shaped (frame_shape.h) into a frame-sized picture in host memory, which goes into the
// line store in the file's turn. The same code shapes the same lines on either thread, so the
// pictures are the same. Plain functions over what they are given: any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "module_api/module_interface.h"
#include "modules/decode_context.h"
#include "pxr/print/area_scale.h"
#include "pxr/print/frame_shape.h"

namespace pxr {

// A zero-filled block of host memory.
struct HostBlock {
    uint8_t* bytes = nullptr;
    HostBlock() = default;
    ~HostBlock() { release(); }
    HostBlock(const HostBlock&) = delete;
    HostBlock& operator=(const HostBlock&) = delete;
    bool allocate(size_t size);
    void release();
};

// The frame lines a decode shaped, and which of them it wrote.
struct FramePicture {
    HostBlock frame;    // line_count lines of line_bytes
    HostBlock written;  // one flag per frame line
    uint16_t line_bytes = 0;
    uint16_t line_count = 0;
    bool allocate(uint16_t bytes_per_line, uint16_t lines);
    void release();
    const uint8_t* line(uint32_t r) const {
        return frame.bytes + static_cast<size_t>(r) * line_bytes;
    }
};

// Told of each delivered line once it is shaped, with the count of lines so far: the main
// thread counts it into the progress box and polls Esc, a worker wakes the main thread when
// it waits. False stops the decode.
class LineWatch {
  public:
    virtual ~LineWatch() = default;
    virtual bool line_shaped(uint32_t lines) = 0;
    // While a picture is read whole before its first line: how far (done of total); false
    // stops the decode.
    virtual bool holding(uint32_t done, uint32_t total) {
        (void)done;
        (void)total;
        return true;
    }
};

// What a decode is given: the decode entry, the file's bytes, where its line buffers come
// from, a stop flag (may be null), and the frame the picture is shaped for (the sizes the
// query reported, the grey map and scale table).
struct FrameDecode {
    DecodeEntry decode = nullptr;
    ByteSource* source = nullptr;
    DecodeMemory* memory = nullptr;
    const std::atomic<bool>* stop = nullptr;
    FrameShape shape = {};
};

// The sink of a decode into a frame picture: each line is checked against the queried header
// (in `record`, the record the module fills), shaped into the frame lines that show it,
// counted and told to the watch. It stops the decode when the header changed, the stop flag
// is set or the watch says so.
// With an area scaler (area_scale.h) the lines go through it instead of the scale table. A
// decoder that delivers the picture reduced has each of its lines counted as the lines of the
// file's picture it stands for, so that the count ends at the file's height.
class FrameSink final : public LineSink {
  public:
    FrameSink(const FrameDecode& d, const ImageInfo& record, FramePicture& picture,
              LineWatch& watch, AreaScaler* area = nullptr)
        : d_(d), record_(record), picture_(picture), watch_(watch), area_(area) {}
    bool line(const uint8_t* line, uint16_t index) override;
    bool holding(uint32_t done, uint32_t total) override;
    void reduced(uint32_t width, uint32_t height) override;
    bool header_changed() const { return header_changed_; }
    // The area scaler could not take the reduced picture.
    bool out_of_memory() const { return out_of_memory_; }

  private:
    // Counts a delivered line into the watch; false when the watch stops the decode.
    bool count_line();

    const FrameDecode& d_;
    const ImageInfo& record_;
    FramePicture& picture_;
    LineWatch& watch_;
    AreaScaler* area_;
    bool header_changed_ = false;
    bool out_of_memory_ = false;
    uint32_t delivered_ = 0;         // lines delivered
    uint32_t delivered_height_ = 0;  // of a reduced picture; 0: the file's
    uint32_t lines_ = 0;             // counted, in the file's lines
};

// True when the shape's lines go through an area scaler.
bool scales_by_area(const FrameShape& shape);

struct DecodeOutcome {
    uint16_t result = RESULT_FILE_ERROR;
    bool header_changed = false;  // the file's header changed since the query
    ImageInfo info = {};          // the module's record as the read left it
    std::string reason;           // the host's words for a read that failed, or ""
};

// Decodes the file into the picture (allocated for the frame). `queried` is the record the
// query filled; the frame's needs are named to the module from the shape.
DecodeOutcome decode_frame_picture(const FrameDecode& d, const ImageInfo& queried,
                                   FramePicture& picture, LineWatch& watch);

// The header alone, into *info, and the decoder's word on its work into *work (when not
// null); the result of the decode entry.
uint16_t decode_header(DecodeEntry decode, ByteSource& source, DecodeMemory& memory,
                       ImageInfo* info, DecodeWork* work = nullptr);

}  // namespace pxr

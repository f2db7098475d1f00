// What a decode works with, handed to the decoder as an argument (the DecodeEntry of
// module_api/module_interface.h): the bytes of the file, where its line buffers come from,
// where its lines go, and a stop flag. Nothing else of the program is reached from a decode,
// and the decoders and their libraries share no state between decodes, so decodes may run on
// several threads at once, each with a context of its own and touching only that.
//
// On the program's main thread a decode takes its line buffers from conventional memory (far
// blocks, FarMemory), as the modules always did: a decoder then runs short of conventional
// memory as the memory settings say. The print job's read-ahead workers decode with host
// memory (HostMemory) that tells every buffer taken and given back to a recorder, so that the
// main thread can take the same conventional memory in the file's turn.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "module_api/module_interface.h"
#include "modules/decode_source.h"

namespace pxr {

// Where a decode's line buffers come from.
class DecodeMemory {
  public:
    virtual ~DecodeMemory() = default;
    // A zero-filled line buffer, or null when there is none.
    virtual uint8_t* take(uint32_t size) = 0;
    virtual void give_back(void* block) = 0;  // null is ignored
};

// Far blocks of the conventional arena: the main thread's only.
class FarMemory final : public DecodeMemory {
  public:
    uint8_t* take(uint32_t size) override;
    void give_back(void* block) override;
};

// Told, on the decoding thread, of each line buffer in the order the decoder takes and gives
// them back; ids count from 1 within one HostMemory.
class BufferRecorder {
  public:
    virtual ~BufferRecorder() = default;
    virtual void taken(uint32_t id, uint32_t size) = 0;
    virtual void given_back(uint32_t id) = 0;
};

// Host memory, each buffer told to the recorder (which may be null); what is still held is
// freed with the object. Any thread.
class HostMemory final : public DecodeMemory {
  public:
    explicit HostMemory(BufferRecorder* recorder = nullptr) : recorder_(recorder) {}
    ~HostMemory() override;
    HostMemory(const HostMemory&) = delete;
    HostMemory& operator=(const HostMemory&) = delete;
    uint8_t* take(uint32_t size) override;
    void give_back(void* block) override;

  private:
    BufferRecorder* recorder_;
    std::vector<std::pair<void*, uint32_t>> live_;  // block, id
    uint32_t next_id_ = 1;
};

// Where a decode's lines go, on the decoding thread.
class LineSink {
  public:
    virtual ~LineSink() = default;
    // Line `index` (0 is the top one) in the pixel form of the module interface; false stops
    // the decode.
    virtual bool line(const uint8_t* line, uint16_t index) = 0;
    // How far the reading of a picture that is held whole before its first line has come
    // (done of total, in the decoder's own units); false stops the decode.
    virtual bool holding(uint32_t done, uint32_t total) {
        (void)done;
        (void)total;
        return true;
    }
    // Before the first line, when the decoder delivers the picture reduced (as the context
    // allowed): the lines come width x height, indexed in that picture.
    virtual void reduced(uint32_t width, uint32_t height) {
        (void)width;
        (void)height;
    }
};

// The module interface's line callback as a sink.
class CallbackSink final : public LineSink {
  public:
    explicit CallbackSink(LineCallback callback) : callback_(callback) {}
    bool line(const uint8_t* line, uint16_t index) override { return callback_(line, index) != 0; }

  private:
    LineCallback callback_;
};

// What the header tells of the work a decode will be, for a caller that plans decodes (the
// print job's read-ahead): the host memory the decoder takes for itself at most, beyond its
// line buffers (a progressive JPEG holds all its coefficients), and whether the picture is
// coded in several scans, which take several times as long to decode as one. A decoder that
// can tell says so (DecodeContext::tell_work) when it has read the header; `known` stays
// false otherwise.
struct DecodeWork {
    bool known = false;
    uint64_t memory_bytes = 0;
    bool several_scans = false;
};

class DecodeContext {
  public:
    // A sink of null reads the header alone; stop may be null (never set).
    DecodeContext(ByteSource& source, DecodeMemory& memory, LineSink* sink,
                  const std::atomic<bool>* stop = nullptr)
        : source_(source), memory_(memory), sink_(sink), stop_(stop) {}

    ByteSource& source() const { return source_; }
    // False when only the header is to be read.
    bool reads_lines() const { return sink_ != nullptr; }
    // A zero-filled line buffer, or null; every buffer taken is given back before the decode
    // returns.
    uint8_t* take(uint32_t size) { return memory_.take(size); }
    void give_back(void* block) { memory_.give_back(block); }
    // Hands a line to the sink: RESULT_OK, or RESULT_ABORTED when the sink asked to stop.
    uint16_t deliver(const uint8_t* line, uint16_t index) {
        return sink_->line(line, index) ? RESULT_OK : RESULT_ABORTED;
    }
    // True once the stop flag is set: the decode ends with RESULT_ABORTED soon after.
    bool stopped() const { return stop_ != nullptr && stop_->load(std::memory_order_relaxed); }
    // For a decoder that reads the picture whole before its first line, now and then: how far
    // it has come; false when it is to stop (RESULT_ABORTED).
    bool holding(uint32_t done, uint32_t total) {
        return !stopped() && (sink_ == nullptr || sink_->holding(done, total));
    }
    // Leave to deliver the picture reduced to no less than width x height (upright), for a
    // decoder that can reduce it cheaply while it decodes; 0 x 0 (the default): full size.
    void allow_reduction(uint32_t width, uint32_t height) {
        least_width_ = width;
        least_height_ = height;
    }
    uint32_t least_width() const { return least_width_; }
    uint32_t least_height() const { return least_height_; }
    // Said by a decoder that reduces, before its first line.
    void delivering_reduced(uint32_t width, uint32_t height) {
        if (sink_ != nullptr) {
            sink_->reduced(width, height);
        }
    }
    // Where the decoder's word on its work goes (null: nowhere), and that word.
    void ask_work(DecodeWork* out) { work_ = out; }
    void tell_work(const DecodeWork& work) {
        if (work_ != nullptr) {
            *work_ = work;
            work_->known = true;
        }
    }

  private:
    ByteSource& source_;
    DecodeMemory& memory_;
    LineSink* sink_;
    const std::atomic<bool>* stop_;
    uint32_t least_width_ = 0, least_height_ = 0;
    DecodeWork* work_ = nullptr;
};

}  // namespace pxr

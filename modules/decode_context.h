// Where a decode takes its file and its line buffers.
//
// On the program's main thread a decode opens its file by name through the platform's file
// services and takes its line buffers from conventional memory (far blocks), as the modules
// always did: a decoder then runs short of conventional memory as the memory settings say.
//
// A decode on another thread (the print job's read-ahead) runs inside a DecodeContext: its
// file was opened for it on the main thread (a FileReader), its buffers come from host memory,
// and every buffer taken and given back is told to the context's recorder, so that the main
// thread can take the same conventional memory in the file's turn. Such a decode ends with
// RESULT_ABORTED soon after the context's stop flag is set. Nothing else of the program is
// reached from a decode: the decoders and their libraries share no state between decodes.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace pxr {

// Told, on the decoding thread, of each line buffer in the order the decoder takes and gives
// them back; ids count from 1 within one context.
class BufferRecorder {
  public:
    virtual ~BufferRecorder() = default;
    virtual void taken(uint32_t id, uint32_t size) = 0;
    virtual void given_back(uint32_t id) = 0;
};

struct DecodeContext {
    FileReader* file = nullptr;          // what every FileSource of the decode reads
    BufferRecorder* recorder = nullptr;  // may be null
    const std::atomic<bool>* stop = nullptr;
    // Buffers handed out and not yet given back: block, id.
    std::vector<std::pair<void*, uint32_t>> live;
    uint32_t next_id = 1;
};

// Puts a context in force on the calling thread for its lifetime; what it still holds is
// freed at the end.
class ScopedDecodeContext {
  public:
    explicit ScopedDecodeContext(DecodeContext& context);
    ~ScopedDecodeContext();
    ScopedDecodeContext(const ScopedDecodeContext&) = delete;
    ScopedDecodeContext& operator=(const ScopedDecodeContext&) = delete;

  private:
    DecodeContext* previous_;
};

// The context in force on the calling thread, or null (the main thread's way).
DecodeContext* current_decode_context();

// A zero-filled line buffer: a far block, or host memory inside a context. Null when none.
uint8_t* decode_alloc(uint32_t size);
void decode_free(void* block);  // null is ignored
// True once the context's stop flag is set (never without a context).
bool decode_stopped();

}  // namespace pxr

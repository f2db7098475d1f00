/*
 * Supplies decoders with line buffers, either passed straight through from the far heap or taken
 * from the C heap and listed with an id until given back.
 */
#include "modules/decode_context.h"

#include <algorithm>
#include <cstdlib>

#include "platform/real_memory.h"

namespace pxr {

uint8_t* FarMemory::take(uint32_t size) {
    return far_alloc(size);
}

void FarMemory::give_back(void* block) {
    if (block != nullptr) {
        far_free(block);
    }
}

HostMemory::~HostMemory() {
    // The recorder is not called here, so it may already be gone.
    for (auto& [block, id] : live_) {
        std::free(block);
    }
}

uint8_t* HostMemory::take(uint32_t size) {
    // A size of 0 asks for one byte, since calloc may answer 0 with null, which would read as out
    // of memory.
    void* block = std::calloc(size == 0 ? 1 : size, 1);
    if (block == nullptr) {
        return nullptr;
    }
    // A failed take has returned by now and uses up no id.
    uint32_t id = next_id_++;
    live_.emplace_back(block, id);
    if (recorder_ != nullptr) {
        recorder_->taken(id, size);
    }
    return static_cast<uint8_t*>(block);
}

void HostMemory::give_back(void* block) {
    if (block == nullptr) {
        return;
    }
    auto it = std::find_if(live_.begin(), live_.end(),
                           [&](const std::pair<void*, uint32_t>& b) { return b.first == block; });
    if (it == live_.end()) {
        return;
    }
    // Read before the erase, which invalidates the iterator.
    uint32_t id = it->second;
    std::free(block);
    live_.erase(it);
    if (recorder_ != nullptr) {
        recorder_->given_back(id);
    }
}

}  // namespace pxr

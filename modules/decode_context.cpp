/*
 * Hands out zeroed line buffers by one of two routes, chosen by a thread-local pointer: far blocks
 * when it is null, the host heap when a context is in force. Context buffers are listed in live
 * under their ids, which lets decode_free find them and the scope's end release leftovers.
 */
#include "modules/decode_context.h"

#include <algorithm>
#include <cstdlib>

#include "platform/real_memory.h"

namespace pxr {

namespace {

thread_local DecodeContext* current = nullptr;

}  // namespace

ScopedDecodeContext::ScopedDecodeContext(DecodeContext& context) : previous_(current) {
    current = &context;
}

ScopedDecodeContext::~ScopedDecodeContext() {
    // The recorder gets no given_back call for these leftovers.
    for (auto& [block, id] : current->live) {
        std::free(block);
    }
    current->live.clear();
    current = previous_;
}

DecodeContext* current_decode_context() {
    return current;
}

uint8_t* decode_alloc(uint32_t size) {
    if (current == nullptr) {
        return far_alloc(size);
    }
    // calloc may return null for size 0, which would read as out of memory, so one byte is
    // requested.
    void* block = std::calloc(size == 0 ? 1 : size, 1);
    if (block == nullptr) {
        return nullptr;
    }
    uint32_t id = current->next_id++;
    current->live.emplace_back(block, id);
    if (current->recorder != nullptr) {
        current->recorder->taken(id, size);
    }
    return static_cast<uint8_t*>(block);
}

void decode_free(void* block) {
    if (block == nullptr) {
        return;
    }
    if (current == nullptr) {
        far_free(block);
        return;
    }
    auto& live = current->live;
    auto it = std::find_if(live.begin(), live.end(),
                           [&](const std::pair<void*, uint32_t>& b) { return b.first == block; });
    if (it == live.end()) {
        return;
    }
    // Copied first because erase invalidates the iterator.
    uint32_t id = it->second;
    std::free(block);
    live.erase(it);
    if (current->recorder != nullptr) {
        current->recorder->given_back(id);
    }
}

bool decode_stopped() {
    return current != nullptr && current->stop != nullptr &&
           current->stop->load(std::memory_order_relaxed);
}

}  // namespace pxr

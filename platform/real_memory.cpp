#include "platform/real_memory.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <thread>

#include "platform/first_fit.h"

#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace pxr {

namespace {

// The arena is measured as the far heap would be, but its blocks are laid out with a guard
// paragraph after each, which no block ever uses. The guards take no room from the arena: the
// layout reaches into the 64 KB above conventional memory, which nothing else uses, and only
// as many blocks get a guard as that extra room holds, so that the layout can always take
// what the arena has left. In the sanitizer build every byte of the layout outside a live
// block's asked-for size (holes, the rest of a block's last paragraph, the guards) is
// poisoned, so that AddressSanitizer reports a read or write outside a block.
constexpr uint32_t GUARD_BYTES = 16;
constexpr uint32_t LAYOUT_END = static_cast<uint32_t>(MONO_TEXT_SEGMENT) << 4;

alignas(16) uint8_t memory_bytes[REAL_MEMORY_BYTES];

struct LiveBlock {
    uint32_t counted_at;  // its place in the accounting
    uint32_t size;        // size asked for
    uint32_t extent;      // its paragraphs in the layout, and its guard when it has one
    bool guarded;
};

struct Arena {
    FirstFitSpace accounting;  // the far heap as the programs measure it: paragraphs, no guards
    FirstFitSpace layout;      // where the blocks really lie
    std::map<uint32_t, LiveBlock> blocks;  // linear address -> block
    uint32_t guard_room = 0;               // what the layout has beyond the arena, for guards
    std::thread::id owner;                 // the main thread: the last one that reset it

    Arena() { reset(DEFAULT_CONVENTIONAL_KB); }

    void reset(uint32_t kilobytes) {
        owner = std::this_thread::get_id();
        uint64_t end = CONVENTIONAL_BASE + static_cast<uint64_t>(kilobytes) * 1024;
        accounting.reset(CONVENTIONAL_BASE,
                         static_cast<uint32_t>(std::min<uint64_t>(end, CONVENTIONAL_LIMIT)));
        layout.reset(CONVENTIONAL_BASE, LAYOUT_END);
        guard_room = (LAYOUT_END - CONVENTIONAL_BASE) - (accounting.end() - CONVENTIONAL_BASE);
        blocks.clear();
        ASAN_POISON_MEMORY_REGION(memory_bytes + CONVENTIONAL_BASE, LAYOUT_END - CONVENTIONAL_BASE);
    }
};

Arena& arena() {
    static Arena a;
    return a;
}

thread_local uint32_t refusals = 0;

// The arena is the main thread's: a call from another thread is refused and counted.
bool refused(const Arena& a) {
    if (std::this_thread::get_id() == a.owner) {
        return false;
    }
    ++refusals;
    return true;
}

// A block's room in the far heap: whole paragraphs, at least one. 0 when it cannot be had.
uint32_t paragraphs(uint32_t size) {
    uint64_t rounded = (std::max<uint64_t>(size, 1) + 15u) & ~uint64_t{15};
    return rounded > CONVENTIONAL_LIMIT ? 0 : static_cast<uint32_t>(rounded);
}

// Where a block of `room` bytes lies: with its guard while the room for guards lasts.
bool lay_out(Arena& a, uint32_t room, uint32_t* linear, LiveBlock* block) {
    block->guarded = a.guard_room >= GUARD_BYTES && a.layout.place(room + GUARD_BYTES, linear);
    if (block->guarded) {
        a.guard_room -= GUARD_BYTES;
        block->extent = room + GUARD_BYTES;
        return true;
    }
    block->extent = room;
    return a.layout.place(room, linear);
}

}  // namespace

uint8_t* real_memory() {
    return memory_bytes;
}

uint8_t* far_pointer(uint16_t segment, uint16_t offset) {
    return real_memory() + (static_cast<uint32_t>(segment) << 4) + offset;
}

uint8_t* far_pointer(uint32_t far_address) {
    return far_pointer(static_cast<uint16_t>(far_address >> 16),
                       static_cast<uint16_t>(far_address & 0xFFFF));
}

uint32_t linear_address(const void* p) {
    return static_cast<uint32_t>(static_cast<const uint8_t*>(p) - real_memory());
}

uint16_t far_segment(const void* p) {
    return static_cast<uint16_t>(linear_address(p) >> 4);
}

uint16_t far_offset(const void* p) {
    return static_cast<uint16_t>(linear_address(p) & 15u);
}

uint32_t far_address(const void* p) {
    return (static_cast<uint32_t>(far_segment(p)) << 16) | far_offset(p);
}

bool in_real_memory(const void* p, uint32_t size) {
    const auto* b = static_cast<const uint8_t*>(p);
    return b >= real_memory() && size <= REAL_MEMORY_BYTES &&
           b + size <= real_memory() + REAL_MEMORY_BYTES;
}

void conventional_reset(uint32_t kilobytes) {
    arena().reset(kilobytes);
}

uint8_t* far_alloc(uint32_t size) {
    Arena& a = arena();
    if (refused(a)) {
        return nullptr;
    }
    uint32_t room = paragraphs(size);
    uint32_t counted_at = 0;
    if (room == 0 || !a.accounting.place(room, &counted_at)) {
        return nullptr;
    }
    uint32_t linear = 0;
    LiveBlock live{counted_at, size, 0, false};
    if (!lay_out(a, room, &linear, &live)) {
        a.accounting.remove(counted_at);
        return nullptr;
    }
    a.blocks[linear] = live;
    uint8_t* block = real_memory() + linear;
    ASAN_UNPOISON_MEMORY_REGION(block, size);
    std::memset(block, 0, size);
    return block;
}

void far_free(void* block) {
    if (block == nullptr) {
        return;
    }
    Arena& a = arena();
    if (refused(a)) {
        return;
    }
    auto it = a.blocks.find(linear_address(block));
    if (it == a.blocks.end()) {
        return;
    }
    ASAN_POISON_MEMORY_REGION(block, it->second.extent);
    if (it->second.guarded) {
        a.guard_room += GUARD_BYTES;
    }
    a.accounting.remove(it->second.counted_at);
    a.layout.remove(it->first);
    a.blocks.erase(it);
}

uint32_t far_free_bytes() {
    const Arena& a = arena();
    if (refused(a)) {
        return 0;
    }
    return a.accounting.end() - a.accounting.top();
}

uint32_t far_block_size(const void* block) {
    const Arena& a = arena();
    if (refused(a)) {
        return 0;
    }
    auto it = a.blocks.find(linear_address(block));
    return it == a.blocks.end() ? 0 : it->second.size;
}

uint32_t far_refusals_on_this_thread() {
    return refusals;
}

}  // namespace pxr

#include "platform/real_memory.h"

#include <algorithm>
#include <map>
#include <vector>

namespace pxr {

namespace {

std::vector<uint8_t>& memory_bytes() {
    static std::vector<uint8_t> bytes(REAL_MEMORY_BYTES, 0);
    return bytes;
}

struct Arena {
    uint32_t start = CONVENTIONAL_BASE;
    uint32_t end = CONVENTIONAL_BASE + DEFAULT_CONVENTIONAL_KB * 1024;
    std::map<uint32_t, uint32_t> blocks;  // linear start -> size asked for
};

Arena& arena() {
    static Arena a;
    return a;
}

uint32_t paragraphs(uint32_t size) {
    return (size + 15u) & ~15u;
}

}  // namespace

uint8_t* real_memory() {
    return memory_bytes().data();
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
    Arena& a = arena();
    a.blocks.clear();
    uint64_t end = CONVENTIONAL_BASE + static_cast<uint64_t>(kilobytes) * 1024;
    a.end = static_cast<uint32_t>(std::min<uint64_t>(end, CONVENTIONAL_LIMIT));
}

uint8_t* far_alloc(uint32_t size) {
    Arena& a = arena();
    uint32_t want = paragraphs(std::max<uint32_t>(size, 1));
    uint32_t cursor = a.start;
    for (const auto& [start, used] : a.blocks) {
        if (start - cursor >= want) {
            break;
        }
        cursor = start + paragraphs(std::max<uint32_t>(used, 1));
    }
    if (cursor > a.end || a.end - cursor < want) {
        return nullptr;
    }
    a.blocks[cursor] = size;
    std::fill_n(real_memory() + cursor, want, uint8_t{0});
    return real_memory() + cursor;
}

void far_free(void* block) {
    if (block == nullptr) {
        return;
    }
    arena().blocks.erase(linear_address(block));
}

uint32_t far_free_bytes() {
    const Arena& a = arena();
    uint32_t top = a.start;
    if (!a.blocks.empty()) {
        const auto& [start, used] = *a.blocks.rbegin();
        top = start + paragraphs(std::max<uint32_t>(used, 1));
    }
    return top >= a.end ? 0 : a.end - top;
}

uint32_t far_block_size(const void* block) {
    const Arena& a = arena();
    auto it = a.blocks.find(linear_address(block));
    return it == a.blocks.end() ? 0 : it->second;
}

}  // namespace pxr

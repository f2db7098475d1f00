// The emulated real-mode address space: one megabyte (plus the high 64 KB) in which far
// pointers are segment:offset pairs. Conventional memory, the text pages and the EMS page
// frame all live here, so a far address computed by the programs means what it meant on a PC.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pxr {

constexpr uint32_t REAL_MEMORY_BYTES = 0x110000;  // 1 MB + 64 KB
constexpr uint32_t CONVENTIONAL_BASE = 0x01000;   // first paragraph handed to far allocations
constexpr uint32_t CONVENTIONAL_LIMIT = 0xA0000;  // end of conventional memory (640 KB)
constexpr uint16_t MONO_TEXT_SEGMENT = 0xB000;
constexpr uint16_t COLOUR_TEXT_SEGMENT = 0xB800;
constexpr uint16_t EMS_FRAME_SEGMENT = 0xD000;
constexpr uint32_t DEFAULT_CONVENTIONAL_KB = 560;

// The address arithmetic below only computes: any thread may use it. What lies in the
// emulated memory (blocks, text pages, the EMS frame) is the main thread's.

// Base of the whole emulated address space (linear address 0).
uint8_t* real_memory();

// Host pointer for seg:off.
uint8_t* far_pointer(uint16_t segment, uint16_t offset);
// Host pointer for a 32-bit far address (segment in the high word, offset in the low word).
uint8_t* far_pointer(uint32_t far_address);
// Linear address of a host pointer inside the emulated memory.
uint32_t linear_address(const void* p);
// Normalised segment and offset of a host pointer inside the emulated memory.
uint16_t far_segment(const void* p);
uint16_t far_offset(const void* p);
// The 32-bit far address (segment << 16 | offset) of a host pointer.
uint32_t far_address(const void* p);
// True when [p, p + size) lies inside the emulated memory.
bool in_real_memory(const void* p, uint32_t size);

// Conventional-memory arena for far allocations, for the programs' main thread only (the
// thread that last reset it): a call from another thread is refused (no block, nothing freed,
// 0 for the measures) and counted. Blocks are paragraph aligned (offset 0 of their own segment).
// Sizes are 32-bit, like the far heap's. The arena is measured as a far heap of that many kilobytes
// would be; in the sanitizer build everything in it but the live blocks' bytes is poisoned (a guard
// follows every block), so that a read or write outside a block is reported.
void conventional_reset(uint32_t kilobytes);  // forgets every block; arena of that size
uint8_t* far_alloc(uint32_t size);            // null when no room
void far_free(void* block);                   // null is ignored
uint32_t far_free_bytes();                    // unused memory above the highest allocated block
uint32_t far_block_size(const void* block);   // size asked for, 0 when not a live block
uint32_t far_refusals_on_this_thread();       // calls refused to the calling thread so far

}  // namespace pxr

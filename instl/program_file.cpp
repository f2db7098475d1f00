#include "instl/program_file.h"

#include <algorithm>
#include <cstring>

#include "common/dos_file.h"
#include "instl/block_fields.h"
#include "platform/platform.h"
#include "platform/real_memory.h"

namespace pxr::instl {

namespace {

constexpr uint16_t COPY_CHUNK = 32768;
constexpr uint16_t EXPECTED_VERSION = 0x0300;
constexpr uint8_t EXPECTED_REVISION = 'a';

// Lays the part of the block that falls into [position, position + count) over the bytes.
void patch_chunk(uint8_t* bytes, uint32_t position, uint32_t count, uint32_t offset,
                 const uint8_t* block) {
    uint32_t start = std::max(position, offset);
    uint32_t end = std::min(position + count, offset + CONFIG_BLOCK_SIZE);
    if (start < end) {
        std::memcpy(bytes + (start - position), block + (start - offset), end - start);
    }
}

// Copies the whole file to the copy with the block laid over it; a file that ends inside the
// block is extended by the rest of it, as writing the block in place would do.
int copy_patched(uint16_t from, uint16_t to, uint32_t offset, const uint8_t* block,
                 uint8_t* buffer) {
    uint32_t size = file_seek(from, 0, 2);
    if (size == FILE_SEEK_ERROR || size < offset || file_seek(from, 0, 0) != 0) {
        return 0;
    }
    uint32_t position = 0;
    while (position < size) {
        auto want = static_cast<uint16_t>(std::min<uint32_t>(COPY_CHUNK, size - position));
        uint16_t got = file_read(buffer, want, from);
        if (got != want) {
            return 0;
        }
        patch_chunk(buffer, position, got, offset, block);
        if (file_write(buffer, got, to) != got) {
            return 0;
        }
        position += got;
    }
    uint32_t block_end = offset + CONFIG_BLOCK_SIZE;
    if (position < block_end) {
        auto rest = static_cast<uint16_t>(block_end - position);
        return file_write(block + (position - offset), rest, to) == rest;
    }
    return 1;
}

}  // namespace

uint16_t open_program(const char* path) {
    return file_open(path);
}

void read_block(uint16_t handle, uint32_t offset, uint8_t* block) {
    std::memset(block, 0, CONFIG_BLOCK_SIZE);
    if (file_seek(handle, static_cast<int32_t>(offset), 0) == offset) {
        file_read(block, CONFIG_BLOCK_SIZE, handle);
    }
}

BlockCheck check_block(const uint8_t* block) {
    if (std::memcmp(block, "PXR", 3) != 0) {
        return BlockCheck::not_found;
    }
    if (get_word(block, OFFSET_VERSION) != EXPECTED_VERSION ||
        block[OFFSET_REVISION] != EXPECTED_REVISION) {
        return BlockCheck::wrong_version;
    }
    return BlockCheck::valid;
}

namespace {

// The copy holds the block at the offset and is as long as the original, or ends with the
// block when the original ended inside it.
bool copy_holds_block(uint16_t original, uint16_t copy, uint32_t offset, const uint8_t* block) {
    uint32_t size = file_seek(original, 0, 2);
    uint32_t copy_size = file_seek(copy, 0, 2);
    uint8_t stored[CONFIG_BLOCK_SIZE];
    return size != FILE_SEEK_ERROR && copy_size == std::max(size, offset + CONFIG_BLOCK_SIZE) &&
           file_seek(copy, static_cast<int32_t>(offset), 0) == offset &&
           file_read(stored, CONFIG_BLOCK_SIZE, copy) == CONFIG_BLOCK_SIZE &&
           std::memcmp(stored, block, CONFIG_BLOCK_SIZE) == 0;
}

}  // namespace

ReplaceResult write_program_copy(uint16_t handle, const char* path, uint32_t offset,
                                 const uint8_t* block) {
    DosFiles& files = *platform().files;
    uint8_t* buffer = far_alloc(COPY_CHUNK);
    if (buffer == nullptr) {
        return ReplaceResult::unchanged;
    }
    uint16_t copy = files.open_replacement(path);
    bool complete = copy != 0 && copy_patched(handle, copy, offset, block, buffer) &&
                    copy_holds_block(handle, copy, offset, block);
    far_free(buffer);
    return copy == 0 ? ReplaceResult::unchanged : files.finish_replacement(copy, complete);
}

}  // namespace pxr::instl

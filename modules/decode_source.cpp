/*
 * Serves the decoders bytes from a file or from memory, and builds little-endian values from them.
 * A FileSource needs a successful open or attach first; its reads then drain a buffer that refill
 * replaces when it runs dry. ByteReader keeps no position of its own, so its reads and seeks move
 * the source it refers to.
 */
#include "modules/decode_source.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"

namespace pxr {

// Only a handle from open is closed here, also when open failed after getting it; an attached
// reader is left alone.
FileSource::~FileSource() {
    if (handle_ != 0) {
        platform().files->close_file(handle_);
    }
}

bool FileSource::attach(FileReader* reader) {
    reader_ = reader;
    size_ = reader_ != nullptr ? reader_->size() : 0;
    return reader_ != nullptr;
}

bool FileSource::open(const char* dos_name) {
    DosFiles& files = *platform().files;
    handle_ = files.open_file(dos_name, OPEN_READ);
    if (handle_ == 0) {
        return false;
    }
    // Seeking to the end yields the size; the return to 0 matters because refill reads on from the
    // handle's own position.
    uint32_t end = files.seek_file(handle_, 0, 2);
    if (end == 0xFFFFFFFFu || files.seek_file(handle_, 0, 0) != 0) {
        return false;
    }
    size_ = end;
    return true;
}

bool FileSource::refill() {
    buffer_start_ += buffer_len_;
    buffer_pos_ = 0;
    if (reader_ != nullptr) {
        buffer_len_ = reader_->read_at(buffer_start_, buffer_, BUFFER_SIZE);
    } else {
        buffer_len_ = platform().files->read_file(handle_, buffer_, BUFFER_SIZE);
    }
    return buffer_len_ > 0;
}

uint32_t FileSource::read(void* buffer, uint32_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        if (buffer_pos_ == buffer_len_ && !refill()) {
            break;
        }
        uint32_t piece = std::min(count - done, buffer_len_ - buffer_pos_);
        std::memcpy(out + done, buffer_ + buffer_pos_, piece);
        buffer_pos_ += piece;
        done += piece;
    }
    return done;
}

bool FileSource::seek(uint32_t position) {
    if (position > size_) {
        return false;
    }
    // The buffer's end counts as inside: with 4,096 bytes held from 4,096, seeking to 8,192 just
    // empties it, and the next refill continues there.
    if (position >= buffer_start_ && position <= buffer_start_ + buffer_len_) {
        buffer_pos_ = position - buffer_start_;
        return true;
    }
    // A reader is given the position with each read_at, so only a handle has to be moved.
    if (reader_ == nullptr &&
        platform().files->seek_file(handle_, static_cast<int32_t>(position), 0) != position) {
        return false;
    }
    buffer_start_ = position;
    buffer_len_ = 0;
    buffer_pos_ = 0;
    return true;
}

uint32_t MemorySource::read(void* buffer, uint32_t count) {
    // seek keeps pos_ at or below size_, so the subtraction cannot wrap.
    uint32_t piece = std::min(count, size_ - pos_);
    if (piece > 0) {
        std::memcpy(buffer, data_ + pos_, piece);
    }
    pos_ += piece;
    return piece;
}

bool MemorySource::seek(uint32_t position) {
    if (position > size_) {
        return false;
    }
    pos_ = position;
    return true;
}

bool ByteReader::bytes(void* buffer, uint32_t count) {
    if (failed_ || source_.read(buffer, count) != count) {
        failed_ = true;
    }
    return !failed_;
}

uint8_t ByteReader::u8() {
    uint8_t b[1] = {};
    bytes(b, 1);
    return b[0];
}

// With a single byte 0x34 left this returns 0x0034 and sets the failure flag.
uint16_t ByteReader::u16() {
    uint8_t b[2] = {};
    bytes(b, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t ByteReader::u32() {
    uint8_t b[4] = {};
    bytes(b, 4);
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

bool ByteReader::skip(uint32_t count) {
    uint32_t at = source_.position();
    // Comparing with what remains avoids at + count wrapping past 32 bits.
    if (count > source_.size() - at) {
        failed_ = true;
        return false;
    }
    return seek(at + count);
}

bool ByteReader::seek(uint32_t position) {
    if (failed_ || !source_.seek(position)) {
        failed_ = true;
    }
    return !failed_;
}

int ByteReader::next() {
    uint8_t b = 0;
    if (failed_ || source_.read(&b, 1) != 1) {
        return -1;
    }
    return b;
}

}  // namespace pxr

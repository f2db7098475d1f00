// Byte sources for the image decoders: a DOS file read through the platform's file services
// (buffered), or bytes in memory (fuzz targets). Readers track a failure flag so that a
// decoder can read a whole header and check once.
#pragma once

#include <cstdint>

namespace pxr {

class FileReader;

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Copies up to count bytes; returns how many came.
    virtual uint32_t read(void* buffer, uint32_t count) = 0;
    // Moves to an absolute position; false when it lies past the end.
    virtual bool seek(uint32_t position) = 0;
    virtual uint32_t position() const = 0;
    virtual uint32_t size() const = 0;
};

// A file read in 4 KB pieces: opened by its DOS name through platform().files (main thread),
// or a FileReader opened for it elsewhere (any thread, the reader being its own).
class FileSource : public ByteSource {
  public:
    FileSource() = default;
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    bool open(const char* dos_name);
    bool attach(FileReader* reader);  // false for null
    uint32_t read(void* buffer, uint32_t count) override;
    bool seek(uint32_t position) override;
    uint32_t position() const override { return buffer_start_ + buffer_pos_; }
    uint32_t size() const override { return size_; }

  private:
    bool refill();

    static constexpr uint32_t BUFFER_SIZE = 4096;
    FileReader* reader_ = nullptr;
    uint16_t handle_ = 0;
    uint32_t size_ = 0;
    uint32_t buffer_start_ = 0;  // file position of buffer_[0]
    uint32_t buffer_len_ = 0;
    uint32_t buffer_pos_ = 0;
    uint8_t buffer_[BUFFER_SIZE] = {};
};

class MemorySource : public ByteSource {
  public:
    MemorySource(const uint8_t* data, uint32_t size) : data_(data), size_(size) {}
    uint32_t read(void* buffer, uint32_t count) override;
    bool seek(uint32_t position) override;
    uint32_t position() const override { return pos_; }
    uint32_t size() const override { return size_; }

  private:
    const uint8_t* data_;
    uint32_t size_;
    uint32_t pos_ = 0;
};

// Little- and big-endian reads with a sticky failure flag.
class ByteReader {
  public:
    explicit ByteReader(ByteSource& source) : source_(source) {}
    bool bytes(void* buffer, uint32_t count);
    uint8_t u8();
    uint16_t u16();  // little-endian
    uint32_t u32();  // little-endian
    bool skip(uint32_t count);
    bool seek(uint32_t position);
    bool failed() const { return failed_; }
    // Next byte, or -1 at the end of the data (no failure recorded).
    int next();
    ByteSource& source() { return source_; }

  private:
    ByteSource& source_;
    bool failed_ = false;
};

}  // namespace pxr

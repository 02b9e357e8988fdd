#pragma once
// The binary stream that scenes, clipboard payloads and the options file are written in: little-endian
// 32-bit ints and IEEE floats, length-prefixed strings, fixed 60-byte fonts and raw byte blocks. The
// reader works on bytes in memory and checks every read against what is left.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_buffer.h"
#include "platform/log_font.h"

namespace skenvara {

// Causes as the archive errors number them; callers show or test the number.
enum class ArchiveCause {
    None = 0,
    Generic = 1,
    EndOfFile = 3,
    BadSchema = 7,
};

class ArchiveException : public std::runtime_error {
public:
    ArchiveException(ArchiveCause cause, const std::string& what) : std::runtime_error(what), cause_(cause) {}
    ArchiveCause cause() const { return cause_; }

private:
    ArchiveCause cause_;
};

[[noreturn]] void ThrowBadSchema(const std::string& what);

// The version that every archive is written in, and that a reader assumes unless told otherwise.
constexpr float kCurrentArchiveVersion = 25.1f;

// Where a streaming writer sends its bytes; Write throws ArchiveException when it cannot take them.
class ArchiveSink {
public:
    virtual ~ArchiveSink() = default;
    virtual void Write(const uint8_t* data, size_t size) = 0;
};

// Writes into memory, streams through a sink in chunks, or only counts what it would write (so that a
// caller can size a buffer exactly before the real pass).
class ArchiveWriter {
public:
    ArchiveWriter() = default;
    explicit ArchiveWriter(size_t reserve) { bytes_.reserve(reserve); }
    explicit ArchiveWriter(ArchiveSink& sink) : sink_(&sink) { bytes_.reserve(kChunk); }
    static ArchiveWriter Counter() {
        ArchiveWriter w;
        w.count_only_ = true;
        return w;
    }

    void WriteInt(int32_t value);
    void WriteFloat(float value);
    // Length prefix of one byte below 255, else 0xFF and 16 bits below 0xFFFE, else 0xFF 0xFFFF and 32 bits.
    void WriteString(std::string_view text);
    // The same prefix in the clear, the characters scrambled (the caller's string is not touched).
    void WriteScrambledString(std::string_view text);
    void WriteScrambledLogFont(const LogFont& font);
    void WriteLogFont(const LogFont& font);
    // Raw bytes with no count; the caller writes the count first where the format has one.
    void WriteRaw(const void* data, size_t size);
    void WriteScrambledRaw(std::span<const uint8_t> data);

    // Sends what is buffered to the sink (streaming writers only).
    void Flush();

    // The bytes written (in-memory writers only).
    const ByteBuffer& bytes() const { return bytes_; }
    ByteBuffer Take() { return std::move(bytes_); }
    // Every byte written so far, in any mode.
    uint64_t size() const { return flushed_ + bytes_.size() + counted_; }

private:
    static constexpr size_t kChunk = size_t(1) << 20;
    uint8_t* Grow(size_t n);
    void Put(const uint8_t* data, size_t n, bool scramble);
    void WriteLength(size_t length);
    ByteBuffer bytes_;
    ArchiveSink* sink_ = nullptr;
    bool count_only_ = false;
    uint64_t flushed_ = 0;
    uint64_t counted_ = 0;
};

class ArchiveReader {
public:
    ArchiveReader(const uint8_t* data, size_t size, float version = kCurrentArchiveVersion)
        : data_(data), size_(size), version_(version) {}
    explicit ArchiveReader(std::span<const uint8_t> data, float version = kCurrentArchiveVersion)
        : ArchiveReader(data.data(), data.size(), version) {}

    int32_t ReadInt();
    float ReadFloat();
    std::string ReadString();
    std::string ReadScrambledString();
    LogFont ReadLogFont();
    LogFont ReadScrambledLogFont();
    // Reads a byte count written as an int and checks it against the data left: a negative count or one
    // larger than what remains is a bad schema, never an allocation.
    size_t ReadByteCount();
    ByteBuffer ReadScrambledRaw(size_t size);

    size_t remaining() const { return size_ - pos_; }
    size_t position() const { return pos_; }
    // The version of the archive being read; records written by older versions are read by it.
    float version() const { return version_; }
    void set_version(float version) { version_ = version; }

private:
    const uint8_t* Take(size_t n);
    size_t ReadLength();
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    float version_;
};

}  // namespace skenvara

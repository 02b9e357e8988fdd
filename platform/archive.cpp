/*
 * Implements the archive writer and reader around one shared byte layout. The writer has three
 * modes fixed at construction: in memory in bytes_, streaming to sink_ with bytes_ as a buffer of
 * at most kChunk bytes, or counting only into counted_. Small fixed fields go through Grow and
 * blocks through Put, which can scramble them on the way out. The reader walks a span in memory
 * through Take, which throws EndOfFile rather than read past the end. Scrambled data is keyed by
 * its whole length, so the reader decodes each block with the same length that the writer used.
 */
#include "platform/archive.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/scramble.h"

// Ints and floats are copied in the machine's own byte order, so the archive is only little-endian
// on such a machine.
static_assert(std::endian::native == std::endian::little, "the archive byte order is the machine's");
static_assert(sizeof(skenvara::LogFont) == skenvara::kLogFontSize, "LOGFONT is 60 bytes on disk");

namespace skenvara {

void ThrowBadSchema(const std::string& what) {
    throw ArchiveException(ArchiveCause::BadSchema, what);
}

// Room for a small write of n bytes.
uint8_t* ArchiveWriter::Grow(size_t n) {
    // In streaming mode the buffer is flushed before it would pass kChunk; a counting writer never
    // reaches this, because its callers return first.
    if (sink_ && bytes_.size() + n > kChunk) Flush();
    size_t old = bytes_.size();
    // Doubling the capacity keeps many small writes from reallocating each time.
    if (bytes_.capacity() - old < n) bytes_.reserve(std::max(old * 2, old + n));
    bytes_.resize(old + n);
    return bytes_.data() + old;
}

void ArchiveWriter::Put(const uint8_t* data, size_t n, bool scramble) {
    if (n == 0) return;
    if (count_only_) {
        counted_ += n;
        return;
    }
    // The loop below decrements n, but every piece is scrambled with the block's whole length as
    // its key.
    const size_t total = n;
    if (!sink_) {
        const size_t old = bytes_.size();
        if (bytes_.capacity() - old < n) bytes_.reserve(std::max(old * 2, old + n));
        // The zero fill and the scramble are each one vectorised pass; filling through an iterator that
        // shifts each byte went a byte at a time, at a fifth of the speed.
        bytes_.resize(old + n);
        if (scramble)
            ScrambleCopy(data, bytes_.data() + old, n, n, ScrambleMode::Encode);
        else
            std::memcpy(bytes_.data() + old, data, n);
        return;
    }
    // Streaming: a clear block goes to the sink as it is; a scrambled one is scrambled into the chunk
    // buffer piece by piece (one pass over the data), keyed by its whole length.
    if (!scramble && n >= kChunk / 2) {
        Flush();
        sink_->Write(data, n);
        flushed_ += n;
        return;
    }
    while (n > 0) {
        // A piece fills the chunk up to kChunk: with 100 bytes free, a scrambled block of 300 goes
        // in as 100, then a flush, then 200.
        if (bytes_.size() == kChunk) Flush();
        const size_t take = std::min(n, kChunk - bytes_.size());
        const size_t old = bytes_.size();
        bytes_.resize(old + take);
        if (scramble)
            ScrambleCopy(data, bytes_.data() + old, take, total, ScrambleMode::Encode);
        else
            std::memcpy(bytes_.data() + old, data, take);
        data += take;
        n -= take;
    }
}

void ArchiveWriter::Flush() {
    // This does nothing for in-memory and counting writers.
    if (!sink_ || bytes_.empty()) return;
    sink_->Write(bytes_.data(), bytes_.size());
    flushed_ += bytes_.size();
    bytes_.clear();
}

void ArchiveWriter::WriteInt(int32_t value) {
    if (count_only_) {
        counted_ += 4;
        return;
    }
    std::memcpy(Grow(4), &value, 4);
}

void ArchiveWriter::WriteFloat(float value) {
    if (count_only_) {
        counted_ += 4;
        return;
    }
    std::memcpy(Grow(4), &value, 4);
}

void ArchiveWriter::WriteLength(size_t length) {
    if (count_only_) {
        // This mirrors the sizes of the three prefixes below: 1 byte under 255, 3 bytes under
        // 0xFFFE, else 7.
        counted_ += length < 0xFF ? 1 : length < 0xFFFE ? 3 : 7;
        return;
    }
    // For example, 300 is written as FF 2C 01.
    if (length < 0xFF) {
        *Grow(1) = static_cast<uint8_t>(length);
    } else if (length < 0xFFFE) {
        uint8_t* p = Grow(3);
        p[0] = 0xFF;
        uint16_t n = static_cast<uint16_t>(length);
        std::memcpy(p + 1, &n, 2);
    } else {
        // A length over 32 bits cannot be encoded and throws Generic.
        if (length > 0xFFFFFFFFu)
            throw ArchiveException(ArchiveCause::Generic, "string too long for an archive");
        uint8_t* p = Grow(7);
        p[0] = 0xFF;
        p[1] = 0xFF;
        p[2] = 0xFF;
        uint32_t n = static_cast<uint32_t>(length);
        std::memcpy(p + 3, &n, 4);
    }
}

void ArchiveWriter::WriteString(std::string_view text) {
    WriteLength(text.size());
    Put(reinterpret_cast<const uint8_t*>(text.data()), text.size(), false);
}

void ArchiveWriter::WriteScrambledString(std::string_view text) {
    WriteLength(text.size());
    WriteScrambledRaw({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

void ArchiveWriter::WriteLogFont(const LogFont& font) {
    WriteRaw(&font, kLogFontSize);
}

void ArchiveWriter::WriteScrambledLogFont(const LogFont& font) {
    WriteScrambledRaw({reinterpret_cast<const uint8_t*>(&font), kLogFontSize});
}

void ArchiveWriter::WriteRaw(const void* data, size_t size) {
    Put(static_cast<const uint8_t*>(data), size, false);
}

void ArchiveWriter::WriteScrambledRaw(std::span<const uint8_t> data) {
    // Scrambles in the output only: the caller's value stays clear even if writing fails.
    Put(data.data(), data.size(), true);
}

const uint8_t* ArchiveReader::Take(size_t n) {
    // Comparing against what is left, rather than adding n to pos_, cannot overflow.
    if (n > size_ - pos_) throw ArchiveException(ArchiveCause::EndOfFile, "unexpected end of archive");
    const uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
}

int32_t ArchiveReader::ReadInt() {
    int32_t v;
    std::memcpy(&v, Take(4), 4);
    return v;
}

float ArchiveReader::ReadFloat() {
    float v;
    std::memcpy(&v, Take(4), 4);
    return v;
}

size_t ArchiveReader::ReadLength() {
    uint8_t b = *Take(1);
    if (b < 0xFF) return b;
    uint16_t w;
    std::memcpy(&w, Take(2), 2);
    // A word of 0xFFFF says that a 32-bit length follows: FF FF FF 00 00 01 00 reads as 65536.
    if (w < 0xFFFE) return w;
    // 0xFFFE marks wide characters, which this archive never holds.
    if (w == 0xFFFE) ThrowBadSchema("wide-character string in archive");
    uint32_t d;
    std::memcpy(&d, Take(4), 4);
    return d;
}

std::string ArchiveReader::ReadString() {
    size_t n = ReadLength();
    const uint8_t* p = Take(n);
    return std::string(reinterpret_cast<const char*>(p), n);
}

std::string ArchiveReader::ReadScrambledString() {
    size_t n = ReadLength();
    const uint8_t* p = Take(n);
    // The decoding goes into a fresh copy, so the archive bytes stay as they were.
    std::string s(n, '\0');
    ScrambleCopy(p, reinterpret_cast<uint8_t*>(s.data()), n, n, ScrambleMode::Decode);
    return s;
}

LogFont ArchiveReader::ReadLogFont() {
    LogFont font;
    std::memcpy(&font, Take(kLogFontSize), kLogFontSize);
    return font;
}

LogFont ArchiveReader::ReadScrambledLogFont() {
    LogFont font;
    ScrambleCopy(Take(kLogFontSize), reinterpret_cast<uint8_t*>(&font), kLogFontSize, kLogFontSize,
                 ScrambleMode::Decode);
    return font;
}

size_t ArchiveReader::ReadByteCount() {
    int32_t n = ReadInt();
    if (n < 0 || static_cast<size_t>(n) > remaining()) ThrowBadSchema("byte count exceeds the archive");
    return static_cast<size_t>(n);
}

ByteBuffer ArchiveReader::ReadScrambledRaw(size_t size) {
    // Take checks the size before anything is allocated, so an over-long size throws rather than
    // allocates.
    const uint8_t* p = Take(size);
    ByteBuffer bytes(size);
    ScrambleCopy(p, bytes.data(), size, size, ScrambleMode::Decode);
    return bytes;
}

}  // namespace skenvara

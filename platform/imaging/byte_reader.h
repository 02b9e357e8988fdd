#pragma once
// Little-endian reads over a byte span for the hand-written decoders. A read past the end yields zero and
// marks the reader failed, so a header is parsed in one go and checked once.
#include <cstddef>
#include <cstdint>
#include <span>

namespace skenvara::imaging_detail {

class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> data, size_t pos = 0) : data_(data), pos_(pos) {
        if (pos_ > data_.size()) Fail();
    }

    uint8_t U8() {
        if (!Have(1)) return 0;
        return data_[pos_++];
    }
    uint16_t U16() {
        if (!Have(2)) return 0;
        uint16_t v = uint16_t(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    uint32_t U32() {
        if (!Have(4)) return 0;
        uint32_t v = uint32_t(data_[pos_]) | uint32_t(data_[pos_ + 1]) << 8 |
                     uint32_t(data_[pos_ + 2]) << 16 | uint32_t(data_[pos_ + 3]) << 24;
        pos_ += 4;
        return v;
    }
    int32_t I32() { return int32_t(U32()); }
    void Skip(size_t n) {
        if (Have(n)) pos_ += n;
    }

    bool failed() const { return failed_; }
    size_t pos() const { return pos_; }
    size_t remaining() const { return failed_ ? 0 : data_.size() - pos_; }

private:
    bool Have(size_t n) {
        if (failed_ || data_.size() - pos_ < n) {
            Fail();
            return false;
        }
        return true;
    }
    void Fail() {
        failed_ = true;
        pos_ = data_.size();
    }

    std::span<const uint8_t> data_;
    size_t pos_;
    bool failed_ = false;
};

}  // namespace skenvara::imaging_detail

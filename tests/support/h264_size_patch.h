#pragma once
// Rewrites the picture size that the sequence parameter sets of an H.264 stream (Annex B byte stream)
// claim, leaving every slice as it was: the stream then holds the macroblocks of the small picture only,
// and a decoder that believes the header makes (and conceals) a picture of the claimed size. Only the
// layouts that x264 writes are understood (no scaling matrices, picture order types 0 and 2).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace skenvara::test {

namespace h264_detail {

class BitReader {
public:
    explicit BitReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    bool ok() const { return pos_ <= bytes_.size() * 8; }
    size_t pos() const { return pos_; }
    uint32_t Bit() {
        if (pos_ >= bytes_.size() * 8) {
            pos_ = bytes_.size() * 8 + 1;
            return 0;
        }
        const uint32_t b = (bytes_[pos_ / 8] >> (7 - pos_ % 8)) & 1;
        ++pos_;
        return b;
    }
    uint32_t Bits(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = v << 1 | Bit();
        return v;
    }
    uint32_t Ue() {
        int zeros = 0;
        while (ok() && Bit() == 0 && zeros < 32) ++zeros;
        return ((1u << zeros) - 1) + Bits(zeros);
    }

private:
    const std::vector<uint8_t>& bytes_;
    size_t pos_ = 0;
};

class BitWriter {
public:
    void Bit(uint32_t b) {
        if (count_ % 8 == 0) bytes_.push_back(0);
        if (b) bytes_.back() |= uint8_t(0x80 >> (count_ % 8));
        ++count_;
    }
    void Ue(uint32_t v) {
        const uint64_t code = uint64_t(v) + 1;
        int length = 0;
        while ((code >> length) > 1) ++length;
        for (int i = 0; i < length; ++i) Bit(0);
        for (int i = length; i >= 0; --i) Bit(uint32_t(code >> i) & 1);
    }
    // The stop bit, then zeros to the byte's end.
    std::vector<uint8_t> Finish() {
        Bit(1);
        while (count_ % 8 != 0) Bit(0);
        return bytes_;
    }

private:
    std::vector<uint8_t> bytes_;
    size_t count_ = 0;
};

inline std::vector<uint8_t> Unescape(const uint8_t* p, size_t n) {
    std::vector<uint8_t> out;
    int zeros = 0;
    for (size_t i = 0; i < n; ++i) {
        if (zeros >= 2 && p[i] == 3) {
            zeros = 0;
            continue;
        }
        out.push_back(p[i]);
        zeros = p[i] == 0 ? zeros + 1 : 0;
    }
    return out;
}

inline std::vector<uint8_t> Escape(const std::vector<uint8_t>& rbsp) {
    std::vector<uint8_t> out;
    int zeros = 0;
    for (uint8_t b : rbsp) {
        if (zeros >= 2 && b <= 3) {
            out.push_back(3);
            zeros = 0;
        }
        out.push_back(b);
        zeros = b == 0 ? zeros + 1 : 0;
    }
    return out;
}

// The RBSP of one SPS (without its NAL header byte) with the size replaced; nullopt for a layout not
// understood.
inline std::optional<std::vector<uint8_t>> PatchSps(const std::vector<uint8_t>& rbsp, uint32_t width_mbs,
                                                    uint32_t height_mbs) {
    BitReader r(rbsp);
    BitWriter w;
    auto copy = [&](size_t until) {
        BitReader again(rbsp);
        for (size_t i = 0; i < until; ++i) w.Bit(again.Bit());
    };
    const uint32_t profile = r.Bits(8);
    r.Bits(16);  // constraint flags, level
    r.Ue();      // id
    if (profile == 100 || profile == 110 || profile == 122 || profile == 244 || profile == 44 ||
        profile == 83 || profile == 86 || profile == 118 || profile == 128) {
        if (r.Ue() == 3) r.Bit();  // chroma format 4:4:4: separate planes
        r.Ue();
        r.Ue();  // bit depths
        r.Bit();
        if (r.Bit()) return std::nullopt;  // scaling matrices
    }
    r.Ue();  // frame number bits
    const uint32_t order_type = r.Ue();
    if (order_type == 0)
        r.Ue();
    else if (order_type != 2)
        return std::nullopt;
    r.Ue();   // reference frames
    r.Bit();  // gaps
    const size_t size_at = r.pos();
    r.Ue();
    r.Ue();
    const size_t rest_at = r.pos();
    // The stop bit: the last 1 of the payload.
    size_t end = rbsp.size() * 8;
    while (end > rest_at && ((rbsp[(end - 1) / 8] >> (7 - (end - 1) % 8)) & 1) == 0) --end;
    if (!r.ok() || end <= rest_at) return std::nullopt;
    copy(size_at);
    w.Ue(width_mbs - 1);
    w.Ue(height_mbs - 1);
    BitReader tail(rbsp);
    for (size_t i = 0; i < end - 1; ++i) {
        const uint32_t b = tail.Bit();
        if (i >= rest_at) w.Bit(b);
    }
    return w.Finish();
}

}  // namespace h264_detail

// `stream` with every SPS claiming width x height (multiples of 16); empty when no SPS could be patched.
inline std::vector<uint8_t> PatchH264Size(const std::vector<uint8_t>& stream, int width, int height) {
    using namespace h264_detail;
    std::vector<size_t> starts;  // the first byte of each NAL unit, after its start code
    for (size_t i = 0; i + 3 <= stream.size(); ++i)
        if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) starts.push_back(i + 3);
    std::vector<uint8_t> out;
    bool patched = false;
    size_t copied = 0;
    for (size_t k = 0; k < starts.size(); ++k) {
        const size_t begin = starts[k];
        size_t end = k + 1 < starts.size() ? starts[k + 1] - 3 : stream.size();
        while (end > begin && stream[end - 1] == 0) --end;  // a four-byte start code's leading zero
        if ((stream[begin] & 0x1F) != 7) continue;
        const std::optional<std::vector<uint8_t>> sps =
            PatchSps(Unescape(stream.data() + begin + 1, end - begin - 1), uint32_t(width / 16),
                     uint32_t(height / 16));
        if (!sps) return {};
        out.insert(out.end(), stream.begin() + ptrdiff_t(copied), stream.begin() + ptrdiff_t(begin + 1));
        const std::vector<uint8_t> escaped = Escape(*sps);
        out.insert(out.end(), escaped.begin(), escaped.end());
        copied = end;
        patched = true;
    }
    if (!patched) return {};
    out.insert(out.end(), stream.begin() + ptrdiff_t(copied), stream.end());
    return out;
}

}  // namespace skenvara::test

/*
 * Recognises an image type from the first bytes of its data. Tests run in a fixed order (PNG,
 * JPEG, BMP, PCX, TGA) and the first match wins. The formats with signatures are therefore tried
 * before TGA's field-by-field plausibility test. DetectImageTypeOfFile reads up to
 * kImageTypeProbeSize bytes and classifies whatever it got.
 */
#include "platform/imaging/image_type.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace skenvara {
namespace {

bool IsBmp(std::span<const uint8_t> d) {
    if (d.size() < 2 || d[0] != 'B' || d[1] != 'M') return false;
    if (d.size() < 18) return true;  // too short to say more; the reader reports the truncation
    // A little-endian 32-bit field at byte 14: the size of the info header that follows. Only the
    // listed sizes are accepted.
    uint32_t info = uint32_t(d[14]) | uint32_t(d[15]) << 8 | uint32_t(d[16]) << 16 | uint32_t(d[17]) << 24;
    switch (info) {
        case 12:
        case 16:
        case 40:
        case 52:
        case 56:
        case 64:
        case 108:
        case 124:
            return true;
        default:
            return false;
    }
}

bool IsJpeg(std::span<const uint8_t> d) {
    return d.size() >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF;
}

bool IsPng(std::span<const uint8_t> d) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return d.size() >= 8 && std::memcmp(d.data(), kSignature, 8) == 0;
}

bool IsPcx(std::span<const uint8_t> d) {
    if (d.size() < 4 || d[0] != 0x0A) return false;
    // Byte 1 is the version, byte 2 the encoding and byte 3 the bits per plane. Every one must
    // hold a listed value.
    bool version = d[1] == 0 || d[1] == 2 || d[1] == 3 || d[1] == 4 || d[1] == 5;
    bool encoding = d[2] == 0 || d[2] == 1;
    bool depth = d[3] == 1 || d[3] == 2 || d[3] == 4 || d[3] == 8;
    return version && encoding && depth;
}

// TGA has no signature: accept a header whose every field is one that a TGA writer produces.
bool IsTga(std::span<const uint8_t> d) {
    if (d.size() < 18) return false;
    uint8_t map_type = d[1], image_type = d[2], map_entry = d[7], depth = d[16], descriptor = d[17];
    uint16_t width = uint16_t(d[12] | d[13] << 8), height = uint16_t(d[14] | d[15] << 8);
    // Zero width or height, or either of the top two descriptor bits set, rejects the header.
    if (width == 0 || height == 0 || (descriptor & 0xC0) != 0) return false;
    switch (image_type) {
        case 1:
        case 9:  // colour-mapped
            // A colour-mapped image needs a colour map, 8-bit indices and a map entry size from
            // the listed set.
            return map_type == 1 && depth == 8 &&
                   (map_entry == 15 || map_entry == 16 || map_entry == 24 || map_entry == 32);
        case 2:
        case 10:  // true colour
            return map_type <= 1 && (depth == 15 || depth == 16 || depth == 24 || depth == 32);
        case 3:
        case 11:  // grey
            return map_type <= 1 && depth == 8;
        default:
            return false;
    }
}

}  // namespace

ImageType DetectImageType(std::span<const uint8_t> data) {
    if (IsPng(data)) return ImageType::Png;
    if (IsJpeg(data)) return ImageType::Jpeg;
    if (IsBmp(data)) return ImageType::Bmp;
    if (IsPcx(data)) return ImageType::Pcx;
    if (IsTga(data)) return ImageType::Tga;
    return ImageType::Unknown;
}

ImagingStatus DetectImageTypeOfFile(const std::string& path, ImageType& type) {
    type = ImageType::Unknown;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ImagingFail(ImagingError::FileOpen, "cannot open " + path + ": " + std::strerror(errno));
    uint8_t head[kImageTypeProbeSize];
    size_t got = 0;
    // Reads until the probe is full or end of file, retrying after EINTR. A short file yields
    // fewer bytes and is classified on those.
    while (got < sizeof head) {
        ssize_t n = ::read(fd, head + got, sizeof head - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // errno is saved before close, which may overwrite it.
            int err = errno;
            ::close(fd);
            return ImagingFail(ImagingError::FileRead, "cannot read " + path + ": " + std::strerror(err));
        }
        if (n == 0) break;
        got += size_t(n);
    }
    ::close(fd);
    type = DetectImageType(std::span<const uint8_t>(head, got));
    return {};
}

}  // namespace skenvara

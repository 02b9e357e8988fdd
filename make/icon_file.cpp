#include "make/icon_file.h"

#include <cstring>

#include "platform/file_io.h"
#include "platform/imaging/byte_reader.h"

namespace skenvara {

namespace {

constexpr uint32_t kBitmapInfoHeaderBytes = 40;
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Corrects `entry` from the bitmap header at the start of `image`; false when the header does not fit
// the image or names a size no icon has. PNG images carry no such header and keep their entry.
bool CorrectFromHeader(std::span<const uint8_t> image, IconDirectoryEntry& entry) {
    if (image.size() >= sizeof kPngSignature && std::memcmp(image.data(), kPngSignature, 8) == 0) return true;
    imaging_detail::ByteReader r(image);
    const uint32_t header_bytes = r.U32();
    const int32_t width = r.I32();
    const int32_t height = r.I32();  // the colour image above the mask: twice the icon's height
    const uint16_t planes = r.U16();
    const uint16_t bit_count = r.U16();
    if (r.failed() || header_bytes < kBitmapInfoHeaderBytes || header_bytes > image.size() || width < 1 ||
        width > 256 || height < 2 || height > 512)
        return false;
    // An icon of 256 pixels is written 0 in the directory's byte, as the format has it.
    entry.width = static_cast<uint8_t>(width);
    entry.height = static_cast<uint8_t>(height / 2);
    entry.planes = planes;
    entry.bit_count = bit_count;
    return true;
}

}  // namespace

bool CIconFile::Load(const std::string& path) {
    ByteBuffer bytes;
    if (!ReadFileBytes(path, bytes, nullptr, kIconFileCap)) {
        bytes_.clear();
        entries_.clear();
        return false;
    }
    return LoadFromBytes(std::move(bytes));
}

bool CIconFile::LoadFromBytes(ByteBuffer bytes) {
    bytes_.clear();
    entries_.clear();
    auto dir = ParseIconDirectory(bytes, bytes.size());
    if (!dir || dir->type != kIconDirectoryIcon) return false;
    for (IconDirectoryEntry& entry : dir->entries) {
        if (!CorrectFromHeader(std::span<const uint8_t>(bytes).subspan(entry.offset, entry.bytes), entry))
            return false;
    }
    bytes_ = std::move(bytes);
    entries_ = std::move(dir->entries);
    return true;
}

int CIconFile::Find(int side) const {
    for (int i = 0; i < image_count(); ++i) {
        const IconDirectoryEntry& e = entries_[i];
        if (e.width == side && e.height == side && e.colour_count == 16) return i;
    }
    return -1;
}

int64_t CIconFile::GetImageSize(int index) const {
    return Valid(index) ? int64_t(entries_[index].bytes) : -1;
}

int64_t CIconFile::GetImageOffset(int index) const {
    return Valid(index) ? int64_t(entries_[index].offset) : -1;
}

IconDimensions CIconFile::GetImageDimensions(int index) const {
    if (!Valid(index)) return {};
    return {entries_[index].width, entries_[index].height};
}

int CIconFile::GetColourCount(int index) const {
    return Valid(index) ? entries_[index].colour_count : -1;
}

std::span<const uint8_t> CIconFile::image_bytes(int index) const {
    if (!Valid(index)) return {};
    return std::span<const uint8_t>(bytes_).subspan(entries_[index].offset, entries_[index].bytes);
}

}  // namespace skenvara

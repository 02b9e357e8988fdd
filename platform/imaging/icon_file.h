#pragma once
// Icon (.ico) and cursor (.cur) files: recognising them, which are shown as they are rather than as
// pictures, reading their directory of images, and CIconFile, an icon file read whole with its directory
// corrected from each image's own header, so that the make step can find the 16-colour 16 x 16 and 32 x 32
// images and copy their bytes.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/byte_buffer.h"

namespace skenvara {

// One 16-byte directory record, in file order.
struct IconDirectoryEntry {
    uint8_t width = 0;  // 0 stands for 256
    uint8_t height = 0;
    uint8_t colour_count = 0;  // 0 for 256 colours or more
    uint8_t reserved = 0;
    uint16_t planes = 0;     // a cursor's hot spot x
    uint16_t bit_count = 0;  // a cursor's hot spot y
    uint32_t bytes = 0;
    uint32_t offset = 0;
};

constexpr uint16_t kIconDirectoryIcon = 1;
constexpr uint16_t kIconDirectoryCursor = 2;
constexpr size_t kIconDirectoryHeaderBytes = 6;
constexpr size_t kIconDirectoryEntryBytes = 16;

struct IconDirectory {
    uint16_t type = 0;  // kIconDirectoryIcon or kIconDirectoryCursor
    std::vector<IconDirectoryEntry> entries;
};

// The directory at the start of a file of `file_size` bytes, from `head`, its first bytes (at least the
// header and the records). nullopt unless the header names icons or cursors and one or more images, and
// every image is non-empty and lies inside the file after the directory.
std::optional<IconDirectory> ParseIconDirectory(std::span<const uint8_t> head, uint64_t file_size);

// True when the file holds a well-formed icon or cursor directory (ParseIconDirectory).
bool IsIconOrCursorFile(const std::string& path);

// Icon files larger than this are refused: the largest images an icon holds are a few hundred kilobytes.
constexpr size_t kIconFileCap = size_t(16) << 20;

struct IconDimensions {
    int width = 0;
    int height = 0;
    bool operator==(const IconDimensions&) const = default;
};

class CIconFile {
public:
    virtual ~CIconFile() = default;

    // Reads the icon file at `path`. False, with nothing loaded, unless the file is a regular icon file
    // within kIconFileCap whose directory and every image lie inside it, and every image is a PNG or
    // starts with a bitmap header that fits it and gives a width and height an icon can have. The
    // directory's width, height, planes and bit count are replaced by the bitmap header's (its height
    // counts the colour image and the mask, so it is halved); the colour count stays as the file has it.
    bool Load(const std::string& path);
    // The same for a file's bytes already in memory.
    bool LoadFromBytes(ByteBuffer bytes);

    // The first image of 32 x 32 (16 x 16) pixels whose directory names 16 colours, or -1.
    int FindLargeIcon() const { return Find(32); }
    int FindSmallIcon() const { return Find(16); }

    // -1 (0, 0 for the dimensions) for an index not below the image count.
    int64_t GetImageSize(int index) const;
    int64_t GetImageOffset(int index) const;
    IconDimensions GetImageDimensions(int index) const;
    int GetColourCount(int index) const;

    int image_count() const { return static_cast<int>(entries_.size()); }
    // The bytes of one image (empty for a bad index), as the file holds them.
    std::span<const uint8_t> image_bytes(int index) const;

private:
    int Find(int side) const;
    bool Valid(int index) const { return index >= 0 && index < image_count(); }

    ByteBuffer bytes_;
    std::vector<IconDirectoryEntry> entries_;
};

}  // namespace skenvara

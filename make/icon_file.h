#pragma once
// CIconFile: an icon (.ico) file read whole, with its directory corrected from each image's own header,
// so that the make step can find the 16-colour 16 x 16 and 32 x 32 images and copy their bytes.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/byte_buffer.h"
#include "platform/util/icon_file.h"

namespace skenvara {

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

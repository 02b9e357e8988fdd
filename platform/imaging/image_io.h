#pragma once
// Reading an image of any supported type, found by its content, from memory or a file; saving encoded
// images to files.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/byte_buffer.h"
#include "platform/imaging/image_type.h"
#include "platform/imaging/jpeg_codec.h"
#include "platform/imaging/pixel_image.h"

namespace skenvara {

// Image files larger than this are refused before they are read.
constexpr size_t kMaxImageFileBytes = size_t(1) << 30;

// Reads with the reader that `type` names; Unknown gives UnknownFormat.
ImagingStatus ReadImageAs(ImageType type, std::span<const uint8_t> data, PixelImage& out,
                          const ReadOptions& options = {});

// Detects the type, then reads.
ImagingStatus ReadImage(std::span<const uint8_t> data, PixelImage& out, const ReadOptions& options = {});

// Detects the type, then reads only as much as gives the size.
ImagingStatus ReadImageSize(std::span<const uint8_t> data, ImageSize& size);

// The whole file into `out` (FileOpen, FileRead or TooLarge on failure).
ImagingStatus ReadImageFileBytes(const std::string& path, ByteBuffer& out);

// Detects and reads a file.
ImagingStatus ReadImageFile(const std::string& path, PixelImage& out, const ReadOptions& options = {});

// Writes encoded bytes to `path` through a temporary file, so that a failure leaves an old file whole.
ImagingStatus WriteImageFileBytes(const std::string& path, std::span<const uint8_t> data);

// Encode, then WriteImageFileBytes.
ImagingStatus SaveJpegFile(const std::string& path, const PixelView& image, const JpegWriteOptions& options);
ImagingStatus SaveBmpFile(const std::string& path, const PixelView& image);

}  // namespace skenvara

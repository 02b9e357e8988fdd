/*
 * Reads images by handing the bytes to the codec for their type, which is either given or found
 * from the content. Files are read whole under kMaxImageFileBytes before decoding. Saving encodes
 * into memory first, then writes through WriteImageFileBytes. ReadImage, ReadImageSize and
 * ReadImageFile all route through DetectImageType. Failures built here go through ImagingFail, so
 * the calling thread's last error is set too.
 */
#include "platform/imaging/image_io.h"

#include <unistd.h>

#include "platform/file_io.h"
#include "platform/imaging/bmp_codec.h"
#include "platform/imaging/pcx_codec.h"
#include "platform/imaging/png_codec.h"
#include "platform/imaging/tga_codec.h"

namespace skenvara {

ImagingStatus ReadImageAs(ImageType type, std::span<const uint8_t> data, PixelImage& out,
                          const ReadOptions& options) {
    switch (type) {
        case ImageType::Bmp:
            return ReadBmp(data, out, options);
        case ImageType::Jpeg:
            return ReadJpeg(data, out, options);
        case ImageType::Png:
            return ReadPng(data, out, options);
        case ImageType::Pcx:
            return ReadPcx(data, out, options);
        case ImageType::Tga:
            return ReadTga(data, out, options);
        case ImageType::Unknown:
            break;
    }
    // Only Unknown reaches here. `out` is reset so that the caller is not left with pixels from an
    // earlier use.
    out = PixelImage{};
    return ImagingFail(ImagingError::UnknownFormat, "image format is not recognised");
}

ImagingStatus ReadImage(std::span<const uint8_t> data, PixelImage& out, const ReadOptions& options) {
    return ReadImageAs(DetectImageType(data), data, out, options);
}

ImagingStatus ReadImageSize(std::span<const uint8_t> data, ImageSize& size) {
    switch (DetectImageType(data)) {
        case ImageType::Bmp:
            return ReadBmpSize(data, size);
        case ImageType::Jpeg:
            return ReadJpegSize(data, size);
        case ImageType::Png:
            return ReadPngSize(data, size);
        case ImageType::Pcx:
            return ReadPcxSize(data, size);
        case ImageType::Tga:
            return ReadTgaSize(data, size);
        case ImageType::Unknown:
            break;
    }
    // As in ReadImageAs, an unrecognised type leaves a zeroed size rather than a stale one.
    size = {};
    return ImagingFail(ImagingError::UnknownFormat, "image format is not recognised");
}

ImagingStatus ReadImageFileBytes(const std::string& path, ByteBuffer& out) {
    std::string error;
    // An empty status means success (code None).
    if (ReadFileBytes(path, out, &error, kMaxImageFileBytes)) return {};
    // ReadFileBytes has failed, so the file is probed for read permission. Not readable gives
    // FileOpen; readable gives FileRead. Both carry ReadFileBytes's own text.
    if (::access(path.c_str(), R_OK) != 0) return ImagingFail(ImagingError::FileOpen, error);
    return ImagingFail(ImagingError::FileRead, error);
}

ImagingStatus ReadImageFile(const std::string& path, PixelImage& out, const ReadOptions& options) {
    // Cleared first, so a failure reading the file leaves an empty image.
    out = PixelImage{};
    ByteBuffer bytes;
    // The status tests false when not ok(). It was already recorded by ImagingFail, so it is
    // passed up unchanged.
    if (auto status = ReadImageFileBytes(path, bytes); !status) return status;
    return ReadImage(bytes, out, options);
}

ImagingStatus WriteImageFileBytes(const std::string& path, std::span<const uint8_t> data) {
    std::string error;
    if (!WriteFileAtomically(path, data, &error)) return ImagingFail(ImagingError::FileWrite, error);
    return {};
}

ImagingStatus SaveJpegFile(const std::string& path, const PixelView& image, const JpegWriteOptions& options) {
    std::vector<uint8_t> bytes;
    // An encoding failure returns before the file is touched, so an existing file stays as it was.
    if (auto status = EncodeJpeg(image, options, bytes); !status) return status;
    return WriteImageFileBytes(path, bytes);
}

ImagingStatus SaveBmpFile(const std::string& path, const PixelView& image) {
    std::vector<uint8_t> bytes;
    if (auto status = EncodeBmp(image, bytes); !status) return status;
    return WriteImageFileBytes(path, bytes);
}

}  // namespace skenvara

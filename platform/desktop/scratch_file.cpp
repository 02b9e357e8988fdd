/*
 * Writes snapshot bytes to a uniquely named file beside the target, then renames it over the
 * target, so readers see either the old file or the new one whole; WriteScratchJpeg encodes into
 * memory first and then takes the same path.
 */
#include "platform/desktop/scratch_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <vector>

#include "platform/imaging/jpeg_codec.h"
#include "platform/unique_fd.h"

namespace skenvara {

bool WriteScratchFile(const std::string& path, std::span<const uint8_t> data, std::string* error) {
    std::string temporary = path + ".XXXXXX";
    // mkostemp replaces the six X's in place, so `temporary` then holds the real name that rename
    // and unlink use.
    UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0) {
        if (error) *error = "cannot create a file beside " + path;
        return false;
    }
    if (!WriteAll(fd.get(), data.data(), data.size()) || !fd.Close() ||
        ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

bool WriteScratchJpeg(const std::string& path, const PixelView& pixels, std::string* error) {
    std::vector<uint8_t> bytes;
    if (const ImagingStatus encoded = EncodeJpeg(pixels, JpegWriteOptions{100, true}, bytes); !encoded) {
        if (error) *error = encoded.message();
        return false;
    }
    return WriteScratchFile(path, bytes, error);
}

}  // namespace skenvara

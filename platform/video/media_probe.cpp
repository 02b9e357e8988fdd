/*
 * Hands the probe of bytes in memory to the loaded video library; nullopt when none loads.
 */
#include "platform/video/media_probe.h"

#include "platform/video/video_library.h"

namespace skenvara {

std::optional<MediaContent> ProbeMedia(std::span<const uint8_t> bytes) {
    VideoLibrary* library = VideoLibraryHere();
    if (!library) return std::nullopt;
    return library->Probe(bytes);
}

}  // namespace skenvara

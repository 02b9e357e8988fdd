#pragma once
// The frame size that a Flash movie's header declares. Movies come stored ("FWS"), deflated after the
// first eight bytes ("CWS") or LZMA-compressed after the first twelve ("ZWS"); the frame rectangle is the
// first field of the body, so only its first bytes are ever unpacked.
#include <cstdint>
#include <optional>
#include <span>

namespace skenvara {

struct FlashFrameSize {
    int width = 0;   // pixels
    int height = 0;  // pixels
};

// Whether the data starts as a Flash movie does: "FWS", "CWS" or "ZWS" and the rest of the 8-byte header.
bool IsFlashMovie(std::span<const uint8_t> movie);

// nullopt for data that is not a Flash movie, is cut short before the rectangle ends, or does not unpack.
std::optional<FlashFrameSize> ReadFlashFrameSize(std::span<const uint8_t> movie);

}  // namespace skenvara

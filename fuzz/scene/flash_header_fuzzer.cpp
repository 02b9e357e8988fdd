// The Flash header reader sees a movie's bytes as they come: stored, deflated or LZMA-compressed, cut
// anywhere, with any field width. A Play of the movie at its own size then asks for a host's rectangle,
// which must stay near the window whatever the header claims.
#include <cstddef>
#include <cstdint>

#include "engine/pages/flash_header.h"
#include "engine/painting/host_rect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace skenvara;
    const std::optional<FlashFrameSize> frame = ReadFlashFrameSize({data, size});
    if (!frame) return 0;
    const Size window{1920, 1080};
    const Rect r = HostRect(0, 0, frame->width, frame->height, window);
    if (r.left < -window.cx || r.right > 2 * window.cx || r.top < -window.cy || r.bottom > 2 * window.cy)
        __builtin_trap();
    return 0;
}

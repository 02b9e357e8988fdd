// The user's icon file as the make step reads it, on arbitrary bytes: a loaded file's images lie inside
// the input, and the images that the icon patch would take are found without reading past them.
#include <cstddef>
#include <cstdint>

#include "platform/imaging/icon_file.h"
#include "platform/slot/slot_art.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace skenvara;
    CIconFile icon;
    if (!icon.LoadFromBytes(ByteBuffer(data, data + size))) {
        if (icon.image_count() != 0) __builtin_trap();
        return 0;
    }
    for (int i = -1; i <= icon.image_count(); ++i) {
        const int64_t offset = icon.GetImageOffset(i), bytes = icon.GetImageSize(i);
        if ((offset < 0) != (i < 0 || i == icon.image_count())) __builtin_trap();
        if (offset >= 0 && (bytes <= 0 || uint64_t(offset) + uint64_t(bytes) > size)) __builtin_trap();
        if (icon.image_bytes(i).size() != uint64_t(bytes < 0 ? 0 : bytes)) __builtin_trap();
        (void)icon.GetImageDimensions(i);
        (void)icon.GetColourCount(i);
    }
    if (const int large = icon.FindLargeIcon(); large >= 0) (void)FitsIconSlot(icon.image_bytes(large), 32);
    if (const int small = icon.FindSmallIcon(); small >= 0) (void)FitsIconSlot(icon.image_bytes(small), 16);
    return 0;
}

/*
 * Copies slot parts out of the running program and locates them in a program file. FindProgramSlot
 * checks the slot section's type, size, magic, layout, header size and part sizes in turn before
 * turning those sizes into file offsets. PrintSlot writes each non-empty part as one line, its
 * name then its bytes in hex.
 */
#include "platform/slot/program_slot.h"

#include <cstddef>
#include <cstring>
#include <utility>

#include "platform/elf_image.h"
#include "platform/little_endian.h"

namespace skenvara {

namespace {

void SetError(std::string* error, const char* text) {
    if (error) *error = text;
}

}  // namespace

// Each byte is loaded through the volatile pointer, so the copy holds what is in memory rather
// than values the compiler knows from the initialiser.
std::vector<uint8_t> ReadSlotPart(const volatile uint8_t* part, size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = part[i];
    return bytes;
}

bool PrintSlot(const SlotContents& slot, std::FILE* out) {
    const std::pair<const char*, const std::vector<uint8_t>*> parts[] = {
        {"logo", &slot.logo}, {"small-icon", &slot.small_icon}, {"large-icon", &slot.large_icon}};
    for (const auto& [name, bytes] : parts) {
        // An absent part, such as the installer's empty logo, prints no line.
        if (bytes->empty()) continue;
        std::fprintf(out, "%s ", name);
        for (uint8_t b : *bytes) std::fprintf(out, "%02x", b);
        std::fputc('\n', out);
    }
    // True only when the flush succeeds and the stream has recorded no error.
    return std::fflush(out) == 0 && !std::ferror(out);
}

std::optional<SlotLocation> FindProgramSlot(std::span<const uint8_t> program, std::string* error) {
    const auto section = FindElfSection(program, kSlotSectionName, error);
    if (!section) return std::nullopt;
    if (section->type != kElfSectionProgbits) {
        SetError(error, "the slot section holds no bytes in the file");
        return std::nullopt;
    }
    if (section->size < sizeof(SlotHeader)) {
        SetError(error, "the slot section is too small for its header");
        return std::nullopt;
    }
    const uint8_t* h = program.data() + section->offset;
    if (std::memcmp(h, kSlotMagic, sizeof kSlotMagic) != 0) {
        SetError(error, "the slot section does not start with the slot's magic");
        return std::nullopt;
    }
    // The layout version and the header size must both match this build's header.
    if (Le32(h + offsetof(SlotHeader, layout_version)) != kSlotLayoutVersion ||
        Le32(h + offsetof(SlotHeader, header_bytes)) != sizeof(SlotHeader)) {
        SetError(error, "the slot has a layout this program does not know");
        return std::nullopt;
    }
    const uint32_t logo = Le32(h + offsetof(SlotHeader, logo_bytes));
    const uint32_t small_icon = Le32(h + offsetof(SlotHeader, small_icon_bytes));
    const uint32_t large_icon = Le32(h + offsetof(SlotHeader, large_icon_bytes));
    // The logo may be absent (0 bytes); both icons must always be there at their fixed sizes.
    if ((logo != 0 && logo != kSlotLogoBytes) || small_icon != kSlotSmallIconBytes ||
        large_icon != kSlotLargeIconBytes) {
        SetError(error, "the slot's parts have sizes this program does not know");
        return std::nullopt;
    }
    // The sizes are bounded above, so the sum cannot overflow.
    if (uint64_t(sizeof(SlotHeader)) + logo + small_icon + large_icon > section->size) {
        SetError(error, "the slot's parts run past the end of its section");
        return std::nullopt;
    }
    SlotLocation where;
    // The parts follow the header in the order logo, small icon, large icon. With no logo, its
    // offset is 0 and the small icon starts right after the header.
    const uint64_t parts = section->offset + sizeof(SlotHeader);
    where.logo = logo ? parts : 0;
    where.small_icon = parts + logo;
    where.large_icon = where.small_icon + small_icon;
    where.payload_crc32 = section->offset + offsetof(SlotHeader, payload_crc32);
    return where;
}

}  // namespace skenvara

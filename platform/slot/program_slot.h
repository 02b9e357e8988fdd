#pragma once
// Data that a program carries for the make step to replace in its copies: the runtime's logo and icons,
// the installer's icons. Each program holds one slot object in a section of its own, which strip keeps;
// the make step finds that section through the section headers, checks the slot's header and overwrites
// the parts in place. The parts have fixed sizes, so a patched program stays the same length.
//
//   [0, 32)   header: magic, layout version, header size, then the size of each part (0: no such part)
//   then      logo: BITMAPINFOHEADER, 256-colour palette and pixels of a 96 x 112, 8-bit bitmap
//   then      small icon: one 16 x 16, 16-colour icon image (header, palette, colours, mask)
//   then      large icon: one 32 x 32, 16-colour icon image
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace skenvara {

#define SKENVARA_SLOT_SECTION "skenvara_slot"
// Placement of a program's one slot object. `used` keeps an object that nothing in the program reads
// from being dropped by the compiler.
#define SKENVARA_PROGRAM_SLOT __attribute__((section(SKENVARA_SLOT_SECTION), used, aligned(8)))

inline constexpr char kSlotSectionName[] = SKENVARA_SLOT_SECTION;
inline constexpr char kSlotMagic[8] = {'S', 'K', 'V', '-', 'S', 'L', 'O', 'T'};
constexpr uint32_t kSlotLayoutVersion = 1;

constexpr uint32_t kSlotLogoWidth = 96;
constexpr uint32_t kSlotLogoHeight = 112;
constexpr uint32_t kSlotLogoBytes = 40 + 256 * 4 + kSlotLogoWidth * kSlotLogoHeight;  // 11,816
// A 16-colour icon image: header, palette, 4-bit colours and 1-bit mask, rows padded to 4 bytes.
constexpr uint32_t IconImageBytes(uint32_t side) {
    return 40 + 16 * 4 + side * ((side * 4 + 31) / 32 * 4) + side * ((side + 31) / 32 * 4);
}
constexpr uint32_t kSlotSmallIconBytes = IconImageBytes(16);  // 296
constexpr uint32_t kSlotLargeIconBytes = IconImageBytes(32);  // 744
static_assert(kSlotLogoBytes == 11816 && kSlotSmallIconBytes == 296 && kSlotLargeIconBytes == 744);

struct SlotHeader {
    char magic[8];
    uint32_t layout_version;
    uint32_t header_bytes;
    uint32_t logo_bytes;
    uint32_t small_icon_bytes;
    uint32_t large_icon_bytes;
    // 0 as built. In an installer file the make step writes here the CRC-32 of the screen saver file
    // that follows the installer program, which the installer checks before it installs anything; 0
    // there means that no check was recorded.
    uint32_t payload_crc32;
};
static_assert(sizeof(SlotHeader) == 32);

constexpr SlotHeader MakeSlotHeader(bool with_logo) {
    return SlotHeader{{kSlotMagic[0], kSlotMagic[1], kSlotMagic[2], kSlotMagic[3], kSlotMagic[4],
                       kSlotMagic[5], kSlotMagic[6], kSlotMagic[7]},
                      kSlotLayoutVersion,
                      sizeof(SlotHeader),
                      with_logo ? kSlotLogoBytes : 0,
                      kSlotSmallIconBytes,
                      kSlotLargeIconBytes,
                      0};
}

// The runtime shows the logo in its preview and the icons on its windows.
struct RuntimeSlot {
    SlotHeader header;
    uint8_t logo[kSlotLogoBytes];
    uint8_t small_icon[kSlotSmallIconBytes];
    uint8_t large_icon[kSlotLargeIconBytes];
};
static_assert(sizeof(RuntimeSlot) == 32 + 11816 + 296 + 744);

struct InstallerSlot {
    SlotHeader header;
    uint8_t small_icon[kSlotSmallIconBytes];
    uint8_t large_icon[kSlotLargeIconBytes];
};
static_assert(sizeof(InstallerSlot) == 32 + 296 + 744);

// A program's slot parts as the running program sees them. Read through volatile: the slot is a constant
// to the compiler, which would otherwise fold the bytes it was built with into the code, and a patched
// copy would go on showing them.
struct SlotContents {
    std::vector<uint8_t> logo;  // empty for the installer
    std::vector<uint8_t> small_icon;
    std::vector<uint8_t> large_icon;
};
std::vector<uint8_t> ReadSlotPart(const volatile uint8_t* part, size_t size);

// Each defined by the program's own slot object (the skenvara_runtime_slot and skenvara_installer_slot
// object libraries); a program links exactly one of them.
SlotContents OwnRuntimeSlot();
SlotContents OwnInstallerSlot();

// Writes one line per part that `slot` has, "logo", "small-icon" or "large-icon", a blank and the part's
// bytes in hex: how a program shows a test what its copy carries. False when the write fails.
bool PrintSlot(const SlotContents& slot, std::FILE* out);

// Where the parts of a program's slot lie, counted from the program's first byte. An offset is 0 when
// the slot has no such part.
struct SlotLocation {
    uint64_t logo = 0;
    uint64_t small_icon = 0;
    uint64_t large_icon = 0;
    uint64_t payload_crc32 = 0;  // the header's field of that name
};

// Finds the slot of the ELF program at the start of `program` (bytes after the program are allowed): its
// section by name, which must hold file bytes inside `program`, the magic, the layout version, and part
// sizes that are ours and fit the section. nullopt with a reason otherwise.
std::optional<SlotLocation> FindProgramSlot(std::span<const uint8_t> program, std::string* error = nullptr);

}  // namespace skenvara

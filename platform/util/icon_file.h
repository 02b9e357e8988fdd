#pragma once
// Icon (.ico) and cursor (.cur) files: recognising them, which are shown as they are rather than as
// pictures, and reading their directory of images.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace skenvara {

// One 16-byte directory record, in file order.
struct IconDirectoryEntry {
    uint8_t width = 0;  // 0 stands for 256
    uint8_t height = 0;
    uint8_t colour_count = 0;  // 0 for 256 colours or more
    uint8_t reserved = 0;
    uint16_t planes = 0;     // a cursor's hot spot x
    uint16_t bit_count = 0;  // a cursor's hot spot y
    uint32_t bytes = 0;
    uint32_t offset = 0;
};

constexpr uint16_t kIconDirectoryIcon = 1;
constexpr uint16_t kIconDirectoryCursor = 2;
constexpr size_t kIconDirectoryHeaderBytes = 6;
constexpr size_t kIconDirectoryEntryBytes = 16;

struct IconDirectory {
    uint16_t type = 0;  // kIconDirectoryIcon or kIconDirectoryCursor
    std::vector<IconDirectoryEntry> entries;
};

// The directory at the start of a file of `file_size` bytes, from `head`, its first bytes (at least the
// header and the records). nullopt unless the header names icons or cursors and one or more images, and
// every image is non-empty and lies inside the file after the directory.
std::optional<IconDirectory> ParseIconDirectory(std::span<const uint8_t> head, uint64_t file_size);

// True when the file holds a well-formed icon or cursor directory (ParseIconDirectory).
bool IsIconOrCursorFile(const std::string& path);

}  // namespace skenvara

#pragma once
// Files read whole into memory, and data written out to a temporary file for a device that plays only
// from a file. Failures come back with the program's message text; the caller shows it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/byte_buffer.h"
#include "platform/string_table.h"

namespace skenvara {

// Files larger than this are refused rather than read into memory.
constexpr size_t kReadWholeFileCap = size_t(1) << 30;  // 1 GiB

struct ReadWholeFileResult {
    bool ok = false;
    ByteBuffer bytes;
    std::string message;  // for the user: the path followed by "\nCannot be read data."
    std::string detail;   // why, for logs
};

// Reads the regular file at `path` whole. `table` picks the program whose message text is used.
ReadWholeFileResult ReadWholeFile(const std::string& path, StringTable table = StringTable::Builder);

struct TempDataFileResult {
    bool ok = false;
    std::string path;     // the new file, when ok
    std::string message;  // for the user: "It cannot be made data file."
    std::string detail;   // why, for logs
};

// Writes `data` to a new file in the private temporary folder whose name ends in `extension` (such as
// ".avi", or ""), so that the device can tell the file's kind. The builder's files start with "vdq", the
// runtime's with "Qzd". On failure nothing is left behind.
TempDataFileResult WriteTempDataFile(std::span<const uint8_t> data, std::string_view extension,
                                     StringTable table = StringTable::Builder);

}  // namespace skenvara

/*
 * Reads a file whole into memory, or writes bytes to a new temporary file. Either way, a failure
 * comes back as a user message in the chosen program's text plus a detail for logs. ReadWholeFile
 * wraps ReadFileBytes, and WriteTempDataFile pairs CreateTempFile with a UniqueFd.
 */
#include "platform/util/data_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "platform/file_io.h"
#include "platform/unique_fd.h"
#include "platform/util/temp_folder.h"
#include "resources/string_ids.h"

namespace skenvara {
namespace {

// Picks the builder or runtime string id by `table`; a string that loads empty falls back to the
// given English text.
std::string ProgramText(StringTable table, int builder_id, int runtime_id, const char* fallback) {
    std::string_view text = LoadString(table, table == StringTable::Builder ? builder_id : runtime_id);
    return std::string(text.empty() ? fallback : text);
}

std::string ReadFailure(const std::string& path, StringTable table) {
    return path + ProgramText(table, strings::builder::kDataFileReadFailed,
                              strings::runtime::kDataFileReadFailed, "\nCannot be read data.");
}

}  // namespace

ReadWholeFileResult ReadWholeFile(const std::string& path, StringTable table) {
    ReadWholeFileResult result;
    std::string why;
    try {
        result.ok = ReadFileBytes(path, result.bytes, &why, kReadWholeFileCap);
    } catch (const std::bad_alloc&) {
        why = "not enough memory to read " + path;
    }
    if (result.ok) return result;
    // A failed read leaves no partial data: the bytes are cleared and their memory freed.
    result.bytes.clear();
    result.bytes.shrink_to_fit();
    result.message = ReadFailure(path, table);
    result.detail = std::move(why);
    return result;
}

TempDataFileResult WriteTempDataFile(std::span<const uint8_t> data, std::string_view extension,
                                     StringTable table) {
    TempDataFileResult result;
    std::string path;
    std::string why;
    UniqueFd fd(CreateTempFile(table == StringTable::Builder ? "vdq" : "Qzd", extension, &path, &why));
    if (fd.get() >= 0) {
        bool written = WriteAll(fd.get(), data.data(), data.size());
        if (!written) why = "cannot write " + path + ": " + std::strerror(errno);
        // The close is checked even after a good write, since a write error may show only here; an
        // earlier write error's message is kept.
        if (!fd.Close() && written) {
            why = "cannot write " + path + ": " + std::strerror(errno);
            written = false;
        }
        // Otherwise the file is unlinked, so nothing is left behind.
        if (written) {
            result.ok = true;
            result.path = std::move(path);
            return result;
        }
        ::unlink(path.c_str());
    }
    result.message = ProgramText(table, strings::builder::kDataFileWriteFailed,
                                 strings::runtime::kDataFileWriteFailed, "It cannot be made data file.");
    result.detail = std::move(why);
    return result;
}

}  // namespace skenvara

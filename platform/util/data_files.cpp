#include "platform/util/data_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/util/temp_folder.h"

namespace skenvara {
namespace {

std::string ProgramText(StringTable table, int builder_id, int runtime_id, const char* fallback) {
    std::string_view text = LoadString(table, table == StringTable::Builder ? builder_id : runtime_id);
    return std::string(text.empty() ? fallback : text);
}

std::string ReadFailure(const std::string& path, StringTable table) {
    return path + ProgramText(table, 33951, 34013, "\nCannot be read data.");
}

// Reads exactly size bytes; false when the file ends early or a read fails.
bool ReadFully(int fd, uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;  // the file shrank under us
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool WriteFully(int fd, const uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

ReadWholeFileResult ReadWholeFile(const std::string& path, StringTable table) {
    ReadWholeFileResult result;
    auto fail = [&](std::string why) {
        result.bytes.clear();
        result.bytes.shrink_to_fit();
        result.message = ReadFailure(path, table);
        result.detail = std::move(why);
        return std::move(result);
    };
    // O_NONBLOCK: opening a FIFO by mistake must not hang the program; only regular files are read.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return fail("cannot open " + path + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        std::string why = "cannot examine " + path + ": " + std::strerror(errno);
        ::close(fd);
        return fail(why);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(path + " is not a regular file");
    }
    if (static_cast<unsigned long long>(st.st_size) > kReadWholeFileCap) {
        ::close(fd);
        return fail(path + " is larger than " + std::to_string(kReadWholeFileCap >> 20) + " MiB");
    }
    try {
        result.bytes.resize(static_cast<size_t>(st.st_size));
    } catch (const std::bad_alloc&) {
        ::close(fd);
        return fail("not enough memory to read " + path);
    }
    bool ok = ReadFully(fd, result.bytes.data(), result.bytes.size());
    std::string why = ok ? std::string() : "cannot read " + path + ": " + std::strerror(errno);
    ::close(fd);
    if (!ok) return fail(why);
    result.ok = true;
    return result;
}

TempDataFileResult WriteTempDataFile(std::span<const uint8_t> data, std::string_view extension,
                                     StringTable table) {
    TempDataFileResult result;
    std::string path;
    std::string why;
    int fd = CreateTempFile(table == StringTable::Builder ? "vdq" : "Qzd", extension, &path, &why);
    if (fd >= 0) {
        bool written = WriteFully(fd, data.data(), data.size());
        if (!written) why = "cannot write " + path + ": " + std::strerror(errno);
        if (::close(fd) != 0 && written) {
            why = "cannot write " + path + ": " + std::strerror(errno);
            written = false;
        }
        if (written) {
            result.ok = true;
            result.path = std::move(path);
            return result;
        }
        ::unlink(path.c_str());
    }
    result.message = ProgramText(table, 33952, 34014, "It cannot be made data file.");
    result.detail = std::move(why);
    return result;
}

}  // namespace skenvara

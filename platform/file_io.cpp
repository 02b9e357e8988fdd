/*
 * Reads whole regular files under a size cap, and writes files through a temporary file beside the
 * target that is then renamed over it. AtomicFile holds the temporary file's descriptor and name.
 * Open creates the file, Write appends to it, and Commit syncs, closes and renames it. Any
 * failure, or destruction before Commit, goes through Abandon, which closes and unlinks the
 * temporary file. WriteFileAtomically chains Open, Write and Commit and stops at the first that
 * fails.
 */
#include "platform/file_io.h"

#include "platform/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace skenvara {
namespace {

// Appends strerror(errno), so it must be called before anything else can change errno.
void SetError(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
}

}  // namespace

bool ReadFileBytes(const std::string& path, ByteBuffer& out, std::string* error, size_t max_size) {
    out.clear();
    // Non-blocking, so that a FIFO given as a file fails instead of waiting for a writer.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        SetError(error, "cannot open " + path);
        return false;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        SetError(error, "cannot stat " + path);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        if (error) *error = path + " is not a regular file";
        return false;
    }
    // The size comes from fstat on the open descriptor, so the cap and the buffer size concern the
    // file actually being read.
    if (static_cast<unsigned long long>(st.st_size) > max_size) {
        if (error) *error = path + " is larger than the " + std::to_string(max_size) + " bytes allowed";
        return false;
    }
    out.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    // read may return fewer bytes than asked, so it loops and retries on EINTR. A file that grows
    // after fstat is read only up to its earlier size.
    while (done < out.size()) {
        ssize_t n = ::read(fd.get(), out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;  // the file shrank under us
            SetError(error, "cannot read " + path);
            out.clear();
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> data, std::string* error) {
    AtomicFile file;
    return file.Open(path, error) && file.Write(data.data(), data.size(), error) && file.Commit(error);
}

AtomicFile::~AtomicFile() {
    Abandon();
}

// fd_ and tmp_ are reset, so a second call does nothing. Commit clears tmp_ on success, so the
// destructor's call leaves the renamed file in place.
void AtomicFile::Abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tmp_.empty()) {
        ::unlink(tmp_.c_str());
        tmp_.clear();
    }
}

bool AtomicFile::Open(const std::string& path, std::string* error, int mode) {
    Abandon();
    path_ = path;
    // mkostemp replaces the six X's in place, so tmp_ ends up holding the real name. The file sits
    // in the destination's folder, so the rename stays within one file system.
    tmp_ = path + ".XXXXXX";
    fd_ = ::mkostemp(tmp_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        SetError(error, "cannot create a file beside " + path);
        tmp_.clear();
        return false;
    }
    // mkstemp makes the file 0600; a saved document gets the usual permissions of a new file.
    if (mode < 0) {
        // The umask can only be read by setting it, so it is set to 0 and restored at once. With a
        // umask of 022 the mode becomes 0644.
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = static_cast<int>(0666 & ~mask);
    }
    if (::fchmod(fd_, static_cast<mode_t>(mode)) != 0) {
        SetError(error, "cannot set the permissions of a file beside " + path);
        Abandon();
        return false;
    }
    return true;
}

bool AtomicFile::Write(const void* data, size_t size, std::string* error) {
    if (fd_ < 0) {
        if (error) *error = "file is not open";
        return false;
    }
    if (!WriteAll(fd_, data, size)) {
        SetError(error, "cannot write " + path_);
        Abandon();
        return false;
    }
    return true;
}

bool AtomicFile::Commit(std::string* error) {
    if (fd_ < 0) {
        if (error) *error = "file is not open";
        return false;
    }
    // fsync and close are both attempted and judged together. fd_ is cleared first, so Abandon
    // does not close the descriptor a second time.
    const bool written = ::fsync(fd_) == 0;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!written || !closed) {
        SetError(error, "cannot write " + path_);
        Abandon();
        return false;
    }
    // rename replaces path_ in one step, so readers see either the old file or the complete new
    // one.
    if (::rename(tmp_.c_str(), path_.c_str()) != 0) {
        SetError(error, "cannot replace " + path_);
        Abandon();
        return false;
    }
    // The name now belongs to the destination; clearing tmp_ keeps the destructor from unlinking
    // it.
    tmp_.clear();
    return true;
}

}  // namespace skenvara

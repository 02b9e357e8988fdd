/*
 * Splits paths into folder, name, title and extension. It also checks, creates and empties folders
 * with POSIX calls. DeleteFolderTree opens the folder and hands the descriptor to EmptyFolder.
 * EmptyFolder recurses through subfolders with openat and unlinkat relative to that descriptor, so
 * each step works on the folder already opened.
 */
#include "platform/util/path_util.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/util/text_util.h"

namespace skenvara {
namespace {

// The text after the last '/', or all of `path`.
std::string_view NamePart(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// stat follows symbolic links, so a link to a folder counts.
bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Empties the open folder `dir_fd` (which it takes over). Names are read first and sorted, so that the
// listing is not changed under readdir and the order is the same on every run.
bool EmptyFolder(int dir_fd) {
    // On fdopendir failure the descriptor is closed here, so the caller's fd is consumed either
    // way.
    DIR* dir = ::fdopendir(dir_fd);
    if (!dir) {
        ::close(dir_fd);
        return false;
    }
    std::vector<std::string> names;
    for (;;) {
        // Cleared before each readdir so that a null result can be told apart: errno 0 means the
        // end, otherwise a read error.
        errno = 0;
        dirent* entry = ::readdir(dir);
        if (!entry) break;
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    bool ok = errno == 0;
    std::sort(names.begin(), names.end());
    int fd = ::dirfd(dir);
    for (size_t i = 0; ok && i < names.size(); ++i) {
        const char* name = names[i].c_str();
        struct stat st {};
        // AT_SYMLINK_NOFOLLOW stats the link itself, so a link to a folder takes the unlink branch
        // below.
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = errno == ENOENT;  // gone already
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            // O_NOFOLLOW: should the folder be swapped for a link meanwhile, the open fails rather than
            // emptying the link's target.
            int sub = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // The child descriptor passes to the recursive call, and the subfolder is removed only
            // after it is emptied.
            ok = sub >= 0 && EmptyFolder(sub) && ::unlinkat(fd, name, AT_REMOVEDIR) == 0;
        } else {
            ok = ::unlinkat(fd, name, 0) == 0 || errno == ENOENT;
        }
    }
    ::closedir(dir);
    return ok;
}

}  // namespace

// E.g. "/a//" gives "/a" and "///" gives "/".
std::string WithoutTrailingSlashes(std::string_view folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    return std::string(folder);
}

std::string GetFileExtension(std::string_view path, bool lower) {
    std::string_view name = NamePart(path);
    // E.g. "x.tar.gz" gives "gz", "file." gives "" and "a.b/c" gives "" because only the name part
    // is searched.
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    std::string_view ext = name.substr(dot + 1);
    return lower ? ToLowerAscii(ext) : std::string(ext);
}

std::string GetFolderPart(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string GetFileNamePart(std::string_view path) {
    return std::string(NamePart(path));
}

std::string GetFileTitlePart(std::string_view path) {
    std::string_view name = NamePart(path);
    // With no '.', rfind gives npos and the whole name is kept; ".bashrc" gives "".
    return std::string(name.substr(0, name.rfind('.')));
}

bool FileExists(std::string_view path) {
    if (path.empty()) return false;
    struct stat st {};
    // stat follows links, so a link to a file counts as existing.
    return ::stat(std::string(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool FolderHasSubfolder(std::string_view folder, std::string_view name) {
    if (folder.empty() || name.empty() || name == "." || name == ".." ||
        name.find('/') != std::string_view::npos)
        return false;
    std::string path = WithoutTrailingSlashes(folder);
    // Only the root "/" still ends in '/', and it gets no second one.
    if (path.back() != '/') path += '/';
    return IsDirectory(path.append(name));
}

bool FolderHasEntries(std::string_view folder) {
    if (folder.empty()) return false;
    DIR* dir = ::opendir(std::string(folder).c_str());
    if (!dir) return false;
    bool found = false;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

bool CreateFolderPath(std::string_view path) {
    if (path.empty()) return false;
    // E.g. "/a//b" builds "/", then "/a" and "/a/b"; the empty part between the slashes is
    // skipped.
    std::string built = path.front() == '/' ? "/" : "";
    size_t pos = 0;
    while (pos < path.size()) {
        size_t slash = path.find('/', pos);
        size_t end = slash == std::string_view::npos ? path.size() : slash;
        std::string_view part = path.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty()) continue;
        if (!built.empty() && built.back() != '/') built += '/';
        built += part;
        if (IsDirectory(built)) continue;
        // Another process may make the same folder between the test and mkdir; that is success too.
        if (::mkdir(built.c_str(), 0777) != 0 && !(errno == EEXIST && IsDirectory(built))) return false;
    }
    return true;
}

bool DeleteFolderTree(std::string_view folder) {
    std::string path = WithoutTrailingSlashes(folder);
    // "///" becomes "/" first and is refused like the root.
    if (path.empty() || path == "/") return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A missing folder counts as already empty; any other open failure gives false.
    if (fd < 0) return errno == ENOENT;
    return EmptyFolder(fd);
}

}  // namespace skenvara

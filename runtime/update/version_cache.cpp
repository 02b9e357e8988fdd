/*
 * Keeps the per-title version folders on disk: it lists folder entries without following symbolic
 * links, counts only canonically spelled "VersionNNN" folders as versions, and takes the newest
 * one whose scene file starts with a readable header as the latest. A run gets a private folder
 * from MakeStagingFolder, fills it elsewhere, then hands it to Publish, which renames it to the
 * number after the highest existing one and never replaces a folder already there.
 * PurgeOldVersions then deletes versions below the latest valid one and staging folders older than
 * an hour. The class holds only the root and title strings, so every query rescans the folder.
 */
#include "runtime/update/version_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "engine/scene/scene_archive.h"
#include "platform/archive.h"
#include "platform/util/path_util.h"
#include "platform/util/special_folders.h"

namespace skenvara {

namespace {

constexpr char kStagingPrefix[] = ".staging-";
constexpr std::time_t kStaleStagingSeconds = 3600;

// True only for a single path component: empty, ".", "..", any slash or backslash, control
// characters and DEL are refused, so a title cannot lead out of the root.
bool IsPlainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name) {
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

// Entries of a folder with their lstat data; symbolic links are reported as what they are.
template <typename Visit>
void ForEachEntry(const std::string& folder, Visit visit) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        // Stats relative to the open directory without following links, so a symbolic link shows
        // as a link and fails the S_ISDIR test of callers; an entry that vanished between readdir
        // and the stat is skipped.
        if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        visit(name, st);
    }
    ::closedir(dir);
}

bool RemoveTree(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);  // removes a symbolic link itself, never what it points to
    return !ec;
}

}  // namespace

VersionCache::VersionCache(std::string root, std::string title)
    : root_(std::move(root)), title_(std::move(title)) {}

bool VersionCache::usable() const {
    // A leading dot is refused as well, which also keeps a title from starting with the staging
    // prefix's dot.
    return !root_.empty() && IsPlainName(title_) && title_[0] != '.';
}

std::string VersionCache::TitleFolder() const {
    return root_ + "/" + title_;
}

std::string VersionCache::VersionName(int number) {
    char name[32];
    // %03d pads to at least three digits: 7 gives "Version007", 1234 gives "Version1234".
    std::snprintf(name, sizeof name, "Version%03d", number);
    return name;
}

std::optional<int> VersionCache::ParseVersionName(std::string_view name) {
    constexpr std::string_view kPrefix = "Version";
    if (!name.starts_with(kPrefix)) return std::nullopt;
    const std::string_view digits = name.substr(kPrefix.size());
    // At most nine digits keeps value * 10 + digit inside int: the largest, 999999999, is below
    // INT_MAX.
    if (digits.size() < 3 || digits.size() > 9) return std::nullopt;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // "Version0001" and "Version001" would name one number twice: only the canonical spelling counts.
    if (VersionName(value) != name) return std::nullopt;
    return value;
}

std::string VersionCache::VersionFolder(int number) const {
    return TitleFolder() + "/" + VersionName(number);
}

std::vector<int> VersionCache::VersionNumbers() const {
    std::vector<int> numbers;
    if (!usable()) return numbers;
    ForEachEntry(TitleFolder(), [&](const std::string& name, const struct stat& st) {
        // Only real directories count; a file or symbolic link with a version name is ignored.
        if (!S_ISDIR(st.st_mode)) return;
        if (auto n = ParseVersionName(name)) numbers.push_back(*n);
    });
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

bool VersionCache::HoldsValidScene(const std::string& folder) const {
    const std::string path = folder + "/" + SceneFileName();
    // O_NOFOLLOW makes the open fail when the scene name is a symbolic link, and the fstat below
    // also requires a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    uint8_t head[512];
    ssize_t n = -1;
    // Only the first 512 bytes are read and checked; n stays 0 or -1 for an empty file, a read
    // error or a non-regular file.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) n = ::read(fd, head, sizeof head);
    ::close(fd);
    if (n <= 0) return false;
    // ArchiveReader may throw when the header runs past the bytes read or is damaged; any
    // exception counts as no valid scene.
    try {
        ArchiveReader ar(head, static_cast<size_t>(n));
        if (ar.ReadString() != SceneHeaderText()) return false;
        return IsRuntimeVersion(ar.ReadFloat());
    } catch (...) {
        return false;
    }
}

int VersionCache::ScanVersionFolders(std::string* folder) const {
    const std::vector<int> numbers = VersionNumbers();
    // Walks from the highest number down, so a newer folder with a missing or bad scene falls back
    // to an older one: with 4 valid and 5 empty, 4 is returned.
    for (auto it = numbers.rbegin(); it != numbers.rend(); ++it) {
        const std::string path = VersionFolder(*it);
        if (HoldsValidScene(path)) {
            if (folder) *folder = path;
            return *it;
        }
    }
    if (folder) folder->clear();
    return -1;
}

std::string VersionCache::LatestScenePath() const {
    std::string folder;
    if (ScanVersionFolders(&folder) < 0) return {};
    return folder + "/" + SceneFileName();
}

std::string VersionCache::MakeStagingFolder(std::string* error) const {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::string();
    };
    if (!usable()) return fail("the cache folder is unknown or the screen saver's name cannot name a folder");
    if (!CreateFolderPath(TitleFolder()))
        return fail("cannot create " + TitleFolder() + ": " + std::strerror(errno));
    // mkdtemp replaces the XXXXXX in place and creates the folder readable by the owner only; the
    // prefix fails ParseVersionName, so staging folders never count as versions.
    std::string pattern = TitleFolder() + "/" + kStagingPrefix + "XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return fail("cannot create a folder in " + TitleFolder() + ": " + std::strerror(errno));
    return pattern;
}

bool VersionCache::Publish(const std::string& staging, int* number, std::string* error) const {
    // Another process of the same screen saver may publish at the same moment: a name taken in between is
    // never replaced, the next number is tried.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::vector<int> numbers = VersionNumbers();
        // The next number follows the highest one, gaps are not reused: with 3 and 7 present, 8 is
        // tried; with none, 0.
        const int next = numbers.empty() ? 0 : numbers.back() + 1;
        // Stops once next exceeds 999999998, so a published name never has more than the nine
        // digits ParseVersionName reads back.
        if (next > 999999999 - 1) break;
        const std::string target = VersionFolder(next);
        // The rename is atomic and RENAME_NOREPLACE refuses an existing target, so other readers
        // see either no folder or a complete one.
        if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            if (number) *number = next;
            return true;
        }
        // Any error other than a taken name ends the attempts; the staging folder stays for the
        // caller to remove.
        if (errno != EEXIST && errno != ENOTEMPTY) {
            if (error) *error = "cannot rename " + staging + " to " + target + ": " + std::strerror(errno);
            return false;
        }
    }
    if (error) *error = "no free version number in " + TitleFolder();
    return false;
}

bool VersionCache::PurgeOldVersions() const {
    if (!usable()) return false;
    // With no valid version latest is -1, so no version number is below it and no version folder
    // is removed.
    const int latest = ScanVersionFolders();
    bool ok = true;
    const std::time_t now = std::time(nullptr);
    ForEachEntry(TitleFolder(), [&](const std::string& name, const struct stat& st) {
        const std::string path = TitleFolder() + "/" + name;
        if (auto n = ParseVersionName(name)) {
            // Only older versions: a newer one may have been published by another process meanwhile.
            if (*n < latest && !RemoveTree(path)) ok = false;
        } else if (name.starts_with(kStagingPrefix) && now - st.st_mtime > kStaleStagingSeconds) {
            if (!RemoveTree(path)) ok = false;
        }
    });
    return ok;
}

}  // namespace skenvara

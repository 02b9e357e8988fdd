#include "platform/util/temp_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/util/path_util.h"

namespace skenvara {
namespace {

struct TempState {
    std::mutex mutex;
    std::string folder;  // with a trailing "/", or "" before first use
    pid_t owner = 0;
    bool closed = false;  // removed for good or the process is ending: no folder is made any more
};

// Never destroyed: a thread that still writes a temporary file while the program exits must not find
// the state gone, and removal is the program's explicit call, not a destructor's.
TempState& State() {
    static TempState* state = new TempState;
    return *state;
}

bool MakeFolderUnder(std::string base, std::string* folder, std::string* error) {
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string templ = (base == "/" ? "" : base) + "/skenvara-XXXXXX";
    if (!::mkdtemp(templ.data())) {
        if (error) *error = "cannot make a temporary folder in " + base + ": " + std::strerror(errno);
        return false;
    }
    // mkdtemp asks for 0700, but a strict umask could take bits away that the program itself needs.
    if (::chmod(templ.c_str(), 0700) != 0) {
        if (error) *error = "cannot set up the temporary folder " + templ + ": " + std::strerror(errno);
        ::rmdir(templ.c_str());
        return false;
    }
    *folder = templ + "/";
    return true;
}

// Deletes the folder, with everything in it, when this process made it; the caller holds the lock.
bool RemoveFolderLocked(TempState& state) {
    if (state.folder.empty() || state.owner != ::getpid()) return true;
    // A thread that still writes a file it named earlier can add one between the two steps: a few tries.
    bool ok = false;
    for (int tries = 0; tries < 3 && !ok; ++tries)
        ok = DeleteFolderTree(state.folder) && (::rmdir(state.folder.c_str()) == 0 || errno == ENOENT);
    state.folder.clear();
    state.owner = 0;
    return ok;
}

// Every program made its folder on some path (a device's file, a page, a picture) and not every program
// remembered to remove it, nor could: a device closing after the program's own clean-up made it anew.
// So the folder goes with the process, and a use while the process ends makes none.
void RemoveAtExit() {
    TempState& state = State();
    std::lock_guard lock(state.mutex);
    state.closed = true;
    RemoveFolderLocked(state);
}

bool ValidExtension(std::string_view extension) {
    if (extension.empty()) return true;
    if (extension.front() != '.' || extension.size() > 16) return false;
    for (char c : extension)
        if (c == '/' || c == '\0') return false;
    return true;
}

bool ValidPrefix(std::string_view prefix) {
    if (prefix.size() > 32) return false;
    for (char c : prefix)
        if (c == '/' || c == '\0') return false;
    return true;
}

}  // namespace

std::string GetTempFolderPath(std::string* error) {
    TempState& state = State();
    std::lock_guard lock(state.mutex);
    pid_t self = ::getpid();
    if (!state.folder.empty() && state.owner == self) return state.folder;
    if (state.closed) {
        if (error) *error = "the program is ending";
        return {};
    }
    std::string folder;
    std::string reason;
    const char* tmpdir = std::getenv("TMPDIR");
    bool made = tmpdir && tmpdir[0] == '/' && MakeFolderUnder(tmpdir, &folder, &reason);
    if (!made && !MakeFolderUnder("/tmp", &folder, &reason)) {
        if (error) *error = reason;
        return {};
    }
    state.folder = folder;
    state.owner = self;
    // Registered once: a forked child inherits it and removes only a folder of its own.
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(RemoveAtExit); });
    return folder;
}

std::string GetTempFilePath(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return {};
    std::string folder = GetTempFolderPath();
    return folder.empty() ? folder : folder.append(name);
}

int CreateTempFile(std::string_view prefix, std::string_view extension, std::string* path,
                   std::string* error) {
    if (!ValidPrefix(prefix) || !ValidExtension(extension)) {
        if (error) *error = "bad temporary file name";
        return -1;
    }
    std::string folder = GetTempFolderPath(error);
    if (folder.empty()) return -1;
    std::string name = folder;
    name.append(prefix).append("XXXXXX").append(extension);
    // mkstemps opens with O_CREAT | O_EXCL and mode 0600, retrying names until one is new.
    int fd = ::mkostemps(name.data(), static_cast<int>(extension.size()), O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = "cannot create a temporary file in " + folder + ": " + std::strerror(errno);
        return -1;
    }
    *path = std::move(name);
    return fd;
}

bool CleanupTempFolder(bool for_good) {
    TempState& state = State();
    std::lock_guard lock(state.mutex);
    state.closed = state.closed || for_good;
    return RemoveFolderLocked(state);
}

}  // namespace skenvara

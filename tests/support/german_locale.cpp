/*
 * Gives tests the de_DE.UTF-8 locale. The constructor first tries the system's copy. When
 * setlocale refuses it, the constructor compiles the locale with localedef into a fresh temporary
 * folder, points LOCPATH there and tries again. The destructor returns LC_ALL to C and, when a
 * folder was made, clears LOCPATH and removes the folder.
 */
#include "tests/support/german_locale.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <system_error>

extern char** environ;

namespace skenvara::test {
namespace {

constexpr const char* kLocale = "de_DE.UTF-8";

// Runs localedef from PATH with stdout and stderr discarded. The result is true only when the
// program started and exited with status 0.
bool BuildLocale(const std::string& target) {
    const char* argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", target.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned =
        posix_spawnp(&pid, "localedef", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

ScopedGermanLocale::ScopedGermanLocale() {
    if (std::setlocale(LC_ALL, kLocale)) {
        active_ = true;
        return;
    }
    // An unset or empty TMPDIR falls back to /tmp.
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/skenvara-locale-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so templ then names the created folder; on failure
    // active_ stays false.
    if (!mkdtemp(templ.data())) return;
    folder_ = templ;
    if (!BuildLocale(folder_ + "/" + kLocale)) return;
    setenv("LOCPATH", folder_.c_str(), 1);
    // LOCPATH must be set before this second setlocale, or the private build is not looked up.
    active_ = std::setlocale(LC_ALL, kLocale) != nullptr;
}

ScopedGermanLocale::~ScopedGermanLocale() {
    std::setlocale(LC_ALL, "C");
    if (folder_.empty()) return;
    unsetenv("LOCPATH");
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

}  // namespace skenvara::test

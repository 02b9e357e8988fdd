/*
 * Builds a throwaway root for the portable tests. RunCommand runs a command through a shell that
 * sends its stdout and stderr to a temporary file, and returns that output with the exit status.
 * Start uses it to run the root maker, then lays a fresh overlay on the cached root whose path the
 * maker prints last. It mounts /proc when it is absent, prepares the user's runtime folder, and
 * starts Xvfb inside the root through chroot, reaching it over TCP. UserCommand wraps commands in
 * chroot as 4242:4242 with a cleared environment, for AsUser and SpawnAsUser. The destructor
 * undoes Start in reverse order and removes only the overlay's layer folders.
 */
#include "tests/portable/bare_root.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "make/saver/scr_maker.h"
#include "tests/runtime/app/saver_process.h"
#include "tests/support/wait_until.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with C++ names.
#include <X11/Xlib.h>

namespace skenvara::test {

namespace {

namespace fs = std::filesystem;

// The uid:gid given to chroot's --userspec; the chown calls below use the same 4242.
constexpr const char* kUser = "4242:4242";  // saveruser, made with the root

// A display number that neither the host nor the root uses: the root shares the host's network, and so
// its abstract X socket names and TCP ports.
int FreeDisplay(const std::string& root) {
    // A number counts as free only if no lock file and no socket for it exists, either on the host
    // or inside the root; -1 when all of 150 to 249 are taken.
    for (int n = 150; n < 250; ++n) {
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        if (!fs::exists(lock) && !fs::exists(root + lock) && !fs::exists(socket) &&
            !fs::exists(root + socket))
            return n;
    }
    return -1;
}

}  // namespace

int RunCommand(const std::vector<std::string>& argv, std::string* out, int timeout_ms) {
    const std::string output_file =
        fs::temp_directory_path() / ("portable-out-" + std::to_string(::getpid()));
    // $0 is the output file and "$@" the command, so exec replaces the shell and both streams land
    // in the file.
    std::vector<std::string> args = {"/bin/sh", "-c", "exec \"$@\" >\"$0\" 2>&1", output_file};
    args.insert(args.end(), argv.begin(), argv.end());
    const pid_t pid = Spawn(args, {"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "HOME=/root"});
    int status = -1;
    // On a failed spawn or a timeout the child is killed and reaped, its output is left unread,
    // and -1 is returned.
    if (pid <= 0 || !WaitFor(pid, timeout_ms, &status)) {
        KillAndReap(pid);
        return -1;
    }
    const std::vector<uint8_t> bytes = ReadFileOrEmpty(output_file);
    if (out) out->assign(bytes.begin(), bytes.end());
    fs::remove(output_file);
    // A command ended by a signal also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool BareRoot::Start(const std::string& screen, std::string* why, bool* unavailable,
                     const std::string& variant) {
    *unavailable = false;
    std::string out;
    // Exit 77 from the maker means the root cannot be made here, which callers treat as a skip.
    const int made = RunCommand({SKENVARA_MAKE_ROOT, variant}, &out);
    if (made != 0) {
        *unavailable = made == 77;
        *why = out;
        return false;
    }
    // The path is taken from the last line; the search starts before the final character so that a
    // trailing newline is not the separator. For example, "log\n/cache/root\n" gives
    // "/cache/root\n", and the loop below trims it.
    std::string cached = out.substr(out.find_last_of('\n', out.size() - 2) + 1);
    while (!cached.empty() && cached.back() == '\n') cached.pop_back();
    // The cached root stays as it was made: a run writes into a layer of its own.
    std::string folder = (fs::temp_directory_path() / "skenvara-root-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, hence the writable buffer.
    if (!::mkdtemp(folder.data())) {
        *why = std::string("no folder for the overlay: ") + std::strerror(errno);
        return false;
    }
    overlay_ = folder;
    for (const char* part : {"/upper", "/work", "/root"}) fs::create_directory(overlay_ + part);
    const std::string options =
        "lowerdir=" + cached + ",upperdir=" + overlay_ + "/upper,workdir=" + overlay_ + "/work";
    if (::mount("overlay", (overlay_ + "/root").c_str(), "overlay", 0, options.c_str()) != 0) {
        *why = std::string("cannot lay an overlay on the root: ") + std::strerror(errno);
        return false;
    }
    // Each flag is set only after its mount succeeds, so the destructor unmounts only what was
    // mounted.
    overlay_mounted_ = true;
    root_ = overlay_ + "/root";
    // The programs read their own file through /proc.
    if (!fs::exists(root_ + "/proc/self")) {
        if (::mount("proc", (root_ + "/proc").c_str(), "proc", 0, nullptr) != 0) {
            *why = std::string("cannot mount /proc in the root: ") + std::strerror(errno);
            return false;
        }
        proc_mounted_ = true;
    }
    // A private runtime folder for the user.
    fs::create_directories(root_ + kHome + "/.run");
    ::chmod((root_ + kHome + "/.run").c_str(), 0700);
    ::chown((root_ + kHome + "/.run").c_str(), 4242, 4242);
    // Runs after root_ is set, because it checks the root's /tmp as well.
    display_number_ = FreeDisplay(root_);
    if (display_number_ < 0) {
        *why = "no free display number";
        return false;
    }
    // Listening on TCP as well, so that this program reads the screen from outside the root.
    xvfb_ = Spawn({"/usr/sbin/chroot", root_, "/usr/bin/Xvfb", display_name(), "-listen", "tcp", "-ac",
                   "-screen", "0", screen},
                  {"PATH=/usr/bin:/bin"});
    const std::string address = "127.0.0.1" + display_name();
    // Retries every 50 ms for up to 10 s; display_ stays null if no connection is made.
    WaitUntil([&] { return (display_ = XOpenDisplay(address.c_str())) != nullptr; }, std::chrono::seconds(10),
              std::chrono::milliseconds(50));
    if (!display_) *why = "the Xvfb inside the root did not start";
    return display_ != nullptr;
}

bool BareRoot::Hide(const std::string& path) const {
    std::error_code ec;
    // Removes the file from the merged view only; the lower layer keeps it.
    return fs::remove(root_ + path, ec);
}

BareRoot::~BareRoot() {
    if (display_) XCloseDisplay(display_);
    KillAndReap(xvfb_);
    // /proc is inside the overlay, so it is detached first.
    if (proc_mounted_) ::umount2((root_ + "/proc").c_str(), MNT_DETACH);
    if (overlay_mounted_) ::umount2(root_.c_str(), MNT_DETACH);
    if (overlay_.empty()) return;
    // The layers only: the root's own folder is removed only when empty, never walked through.
    std::error_code ec;
    for (const char* part : {"/upper", "/work"}) fs::remove_all(overlay_ + part, ec);
    fs::remove(overlay_ + "/root", ec);
    fs::remove(overlay_, ec);
}

std::string BareRoot::MakeInstaller(const std::string& project, const std::string& name, int ss_type,
                                    const std::string& url) const {
    CScreenSaverMaker maker;
    maker.SetRuntimePath(SKENVARA_RUNTIME_PROGRAM);
    maker.SetInstallerPath(SKENVARA_INSTALLER_PROGRAM);
    maker.SetProjectPath(project);
    ScrMakeSettings s;
    s.file_name = name;
    s.local_folder = root_ + kHome;
    s.ss_type = ss_type;
    s.url = url;
    std::string made;
    // An empty result means the maker failed; the chown hands the made installer to the user.
    if (!maker.MakeInstaller(nullptr, s, &made)) return "";
    ::chown(made.c_str(), 4242, 4242);
    return std::string(kHome) + "/" + name + ".run";
}

std::vector<std::string> BareRoot::UserCommand(const std::vector<std::string>& argv,
                                               const std::vector<std::string>& env) const {
    // env -i clears the environment; HOME, PATH and then `env` come before argv, so env reads them
    // as assignments rather than as the command.
    std::vector<std::string> args = {"/usr/sbin/chroot",
                                     "--userspec=" + std::string(kUser),
                                     root_,
                                     "/usr/bin/env",
                                     "-i",
                                     "HOME=" + std::string(kHome),
                                     "PATH=/usr/bin:/bin"};
    args.insert(args.end(), env.begin(), env.end());
    args.insert(args.end(), argv.begin(), argv.end());
    return args;
}

pid_t BareRoot::SpawnAsUser(const std::vector<std::string>& argv, const std::vector<std::string>& env) const {
    return Spawn(UserCommand(argv, env), {});
}

int BareRoot::AsUser(const std::vector<std::string>& argv, std::string* out) const {
    return RunCommand(UserCommand(argv, {}), out);
}

}  // namespace skenvara::test

#pragma once
// A bare Debian 12 root of make_root.sh (minbase, Xvfb and what an X11 desktop has without a toolkit; no
// Qt, FFmpeg, SDL or FluidSynth), ready to install made screen savers into and run them: /proc mounted, the
// user "saveruser" with a private runtime folder, and an Xvfb inside that this program reads over TCP.
// Each is a fresh overlay on the cached root: whatever a run writes or takes away there goes with it.
// For the portable tests and the first-frame bench.
#include <sys/types.h>

#include <string>
#include <vector>

struct _XDisplay;  // Xlib's Display, kept out of this header: Xlib's macros clash with C++ names.

namespace skenvara::test {

class BareRoot {
public:
    static constexpr const char* kHome = "/home/saveruser";

    BareRoot() = default;
    ~BareRoot();
    BareRoot(const BareRoot&) = delete;
    BareRoot& operator=(const BareRoot&) = delete;

    // Makes the root of `variant` ("x11" or "mate", make_root.sh; once: cached outside the clone), lays a
    // fresh overlay on it and starts its Xvfb with `screen` ("WxHxD"). False with a reason; `unavailable`
    // tells that the Debian mirror cannot be reached (skip, not fail).
    bool Start(const std::string& screen, std::string* why, bool* unavailable,
               const std::string& variant = "x11");
    // Takes the file at `path` (inside the root) away from this overlay; the cached root keeps it.
    bool Hide(const std::string& path) const;

    const std::string& path() const { return root_; }
    _XDisplay* display() const { return display_; }
    // ":N", the display inside the root (the host reaches it too, through the shared abstract socket).
    std::string display_name() const { return ":" + std::to_string(display_number_); }

    // Makes NAME.run from `project` into the user's home, of player type `ss_type` with the screen saver's
    // web address `url`; its path inside the root, or "".
    std::string MakeInstaller(const std::string& project, const std::string& name, int ss_type = 2,
                              const std::string& url = {}) const;
    // Runs `argv` in the root as the user to its end: its exit status (-1 when it did not end) and output.
    int AsUser(const std::vector<std::string>& argv, std::string* out) const;
    // Starts `argv` in the root as the user with `env` besides HOME and PATH; its pid.
    pid_t SpawnAsUser(const std::vector<std::string>& argv, const std::vector<std::string>& env) const;

private:
    // `argv` run by chroot as the user, with a clean environment of HOME, PATH and `env`.
    std::vector<std::string> UserCommand(const std::vector<std::string>& argv,
                                         const std::vector<std::string>& env) const;

    std::string overlay_;  // upper, work and merged folders of the overlay
    std::string root_;     // the merged folder
    bool overlay_mounted_ = false;
    bool proc_mounted_ = false;
    pid_t xvfb_ = -1;
    int display_number_ = -1;
    _XDisplay* display_ = nullptr;
};

// Runs a command to its end: its exit status (-1 when it did not end within `timeout_ms`) and output.
int RunCommand(const std::vector<std::string>& argv, std::string* out, int timeout_ms = 600000);

}  // namespace skenvara::test

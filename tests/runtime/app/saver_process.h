#pragma once
// Helpers of the runtime program's process tests: a private Xvfb server, child processes with a clean
// environment, and screen saver files made from small scenes.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/records/item_colour.h"
#include "tests/support/local_server.h"
#include "tests/support/no_session_bus.h"
#include "tests/support/xvfb_server.h"

struct _XDisplay;  // Xlib's Display, kept out of this header: Xlib's macros clash with C++ names.

namespace skenvara::test {

// ScratchDir (a scratch folder removed at destruction) comes from the local-server helpers.

// Xlib's XOpenDisplay and XCloseDisplay, for headers that keep Xlib's macros out. Errors about windows that
// went away meanwhile are ignored from then on.
_XDisplay* OpenDisplay(const std::string& name);
void CloseDisplay(_XDisplay* display);
// The root window of `display`'s default screen.
unsigned long RootOf(_XDisplay* display);
// Starts `argv` with `env` added to a minimal environment; returns the pid (or -1).
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env);
// Waits up to `timeout_ms` for `pid`; true with its wait status (and, when asked, its peak memory in
// KiB) when it ended. A stop of a thread that the caller traces is no end.
bool WaitFor(pid_t pid, int timeout_ms, int* status, long* peak_kib = nullptr);
// Ends `pid` if still running and reaps it.
void KillAndReap(pid_t pid);
// Prints the stacks of every thread of `pid`, when it is still running, to stderr (through gdb, where it is
// installed): a test that timed out then shows where the program stood.
void PrintStacksIfRunning(pid_t pid);
// The shown windows among `parent`'s children, but `except`.
std::vector<unsigned long> ShownChildren(_XDisplay* display, unsigned long parent, unsigned long except = 0);
// Whether a window of the process `pid` (by its _NET_WM_PID) shows at the top of `display`'s tree.
bool ShowsWindowOf(_XDisplay* display, pid_t pid);
// How a full-screen saver ended after it was asked to: when no window of its showed any more,
// when the process ended (milliseconds from the ask, -1 for never), with what status and peak memory.
struct Ending {
    long window_ms = -1;
    long exit_ms = -1;
    int status = -1;
    long peak_kib = 0;
    bool ended() const { return exit_ms >= 0; }
    bool clean() const;
};
// Follows the end of the full-screen saver `saver` on `display` from now for up to `timeout_ms`; a saver
// still running then is killed.
Ending FollowEnd(pid_t saver, _XDisplay* display, int timeout_ms);
// Presses a key (xdotool, with `env`) and follows the end.
Ending EndOnKey(pid_t saver, _XDisplay* display, const std::vector<std::string>& env, int timeout_ms);
// Moves the mouse across the screen (xdotool, with `env`) and waits up to `timeout_ms` for the saver
// `saver` to end; true when it ended with status 0. A saver still running is killed and reaped.
bool EndsOnMouseMove(pid_t saver, const std::vector<std::string>& env, int timeout_ms);
// What a full-screen saver takes for itself while it runs.
enum class SaverGrab { kKeyboard, kPointer };
// Waits until another client (the saver) holds `grab` on `display`'s server; false after the time-out.
bool WaitForGrab(_XDisplay* display, SaverGrab grab, int timeout_ms);
// Once the saver holds the keyboard (so the key reaches it, whatever has the focus), presses `key` with
// xdotool (with `env`). False when the keyboard was not taken within the time-out or xdotool failed.
bool PressKeyOnceGrabbed(_XDisplay* display, const std::vector<std::string>& env, const std::string& key,
                         int timeout_ms = 15000);
// What `pid` has mapped (its /proc maps), to tell which libraries it loaded; "" when it cannot be read.
std::string MappedFiles(pid_t pid);
// Whether a process whose command line holds `text` runs (one a host program started, say).
bool ProcessRunsWith(const std::string& text);
// Whether `folder` holds no temporary file of the programs (named "skenvara-...").
bool NoTemporaryFilesIn(const std::string& folder);

// What a saver that shows pages and movies adds to its environment: the web engine's sandbox off where
// Chromium refuses it (as root), and the sanitizer options that the web engine needs.
std::vector<std::string> WebEnvironment();
// The environment of a saver started by a test: the X display, every user folder inside `folder`, and
// the session bus at `bus` (by default none).
std::vector<std::string> SaverEnvironment(const std::string& display, const std::string& folder,
                                          const std::string& bus = kNoSessionBusAddress);

// The colour (0xRRGGBB) that `window` shows at (x, y), or 0xFFFFFFFF when it cannot be read.
uint32_t ScreenPixel(_XDisplay* display, unsigned long window, int x, int y);
struct PixelCheck {
    int x, y;
    uint32_t rgb;
};
// Waits until `window` shows every colour at its point at once; false after the time-out.
bool WaitForPixels(_XDisplay* display, unsigned long window, const std::vector<PixelCheck>& points,
                   int timeout_ms);
inline bool WaitForPixel(_XDisplay* display, unsigned long window, int x, int y, uint32_t rgb,
                         int timeout_ms) {
    return WaitForPixels(display, window, {{x, y, rgb}}, timeout_ms);
}

// A project holding one Cls of `colour`, written to `path`.
void WriteClsProject(const std::string& path, ColorRef colour);
// A project of a Cls of `colour` and a Url command that offers `url` for `key_mode`.
void WriteUrlProject(const std::string& path, ColorRef colour, const std::string& url, int key_mode);
// A project that shows `picture` at its own size at (0, 0), moves it up and left by (dx, dy) and then
// clears the screen to `end_colour` (so that the colour shows once the picture has been drawn and moved).
void WritePictureProject(const std::string& path, const std::vector<uint8_t>& picture, int dx, int dy,
                         ColorRef end_colour);
// How the scene's one Play plays its media. A Play that is not waited for plays under a minute's Wait
// (the scene's end stops its media).
struct MediaPlayOptions {
    bool wait = true;
    bool loop = false;
    int x = 0;
    int y = 0;
    const char* name = "media";
};
// A project of a Cls of `colour` and a Play of a Media of `kind` (a MediaKind) holding `bytes`.
void WriteMediaProject(const std::string& path, ColorRef colour, int kind, const std::vector<uint8_t>& bytes,
                       MediaPlayOptions options = {});
// Makes "<folder>/<name>.scr" from `project` with `runtime` as the program; returns its path or "".
std::string MakeSaver(const std::string& runtime, const std::string& project, const std::string& folder,
                      const std::string& name, int type = 2);
// The same for a player type that updates from `url` (the script page's address).
std::string MakeWebSaver(const std::string& runtime, const std::string& project, const std::string& folder,
                         const std::string& name, int type, const std::string& url);

}  // namespace skenvara::test

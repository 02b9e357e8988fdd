/*
 * Gives the runtime's process tests a way to start the runtime program, stop it and watch what it
 * does on an X server, and to write the small scenes and screen saver files it plays. A test
 * writes a project (WriteClsProject and the others), turns it into a saver with MakeSaver or
 * MakeWebSaver, builds its environment with SaverEnvironment (plus WebEnvironment for pages),
 * starts it with Spawn and then polls pixels, windows or grabs through WaitUntil. The ending
 * helpers all reap the child through WaitFor or KillAndReap. The X error handler that OpenDisplay
 * installs is global to the test process and stays in place for every display opened after it.
 */
#include "tests/runtime/app/saver_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/commands/image_text.h"
#include "engine/commands/media.h"
#include "engine/commands/object_commands.h"
#include "engine/commands/simple_commands.h"
#include "engine/scene/command_registry.h"
#include "engine/scene/scene_archive.h"
#include "make/saver/scr_maker.h"
#include "tests/support/wait_until.h"
#include "tools/scene/sample_scene.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with C++ names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace skenvara::test {

namespace {

// Windows come and go while the tests look at them: a request about one that has just gone is no fault.
int IgnoreXErrors(Display*, XErrorEvent*) {
    // Returning 0 lets Xlib carry on, where its default handler would print the error and end the
    // test process.
    return 0;
}

}  // namespace

_XDisplay* OpenDisplay(const std::string& name) {
    // Set before the display opens; Xlib keeps one handler for the whole process, so it covers
    // every later display as well.
    XSetErrorHandler(IgnoreXErrors);
    return XOpenDisplay(name.c_str());
}

unsigned long RootOf(Display* display) {
    return DefaultRootWindow(display);
}

void CloseDisplay(_XDisplay* display) {
    if (display) XCloseDisplay(display);
}

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    std::vector<std::string> environment = env;
    bool has_path = false;
    // rfind with position 0 is a prefix test: "PATH=/opt" counts, "MYPATH=/opt" does not.
    for (const auto& e : env) has_path = has_path || e.rfind("PATH=", 0) == 0;
    // execve does not search PATH, so args[0] must be a full path; this default serves the
    // programs that the child starts in turn.
    if (!has_path) environment.push_back("PATH=/usr/local/bin:/usr/bin:/bin");
    // Sanitizer builds: system libraries that the toolkit loads leak at exit.
    environment.push_back("LSAN_OPTIONS=suppressions=" SKENVARA_LSAN_SUPPRESSIONS);
    // The child sees 0 and goes on below; the parent gets the child's pid, or -1 when fork fails,
    // unchanged.
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    // The pointers point into strings of this copied address space, which stay alive until execve
    // replaces it.
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    // Stdin, and stdout unless SAVER_TEST_VERBOSE is set, go to /dev/null; stderr is left alone so
    // the program's messages reach the test log.
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, 0);
        if (!std::getenv("SAVER_TEST_VERBOSE")) ::dup2(null, 1);
    }
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
}

bool WaitFor(pid_t pid, int timeout_ms, int* status, long* peak_kib) {
    if (pid <= 0) return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (true) {
        struct rusage usage {};
        // WNOHANG makes each call a poll; the rusage is only filled when the child is actually
        // reaped.
        const pid_t r = ::wait4(pid, status, WNOHANG, &usage);
        // A stopped child is reported but not reaped, so the loop keeps waiting; ru_maxrss is in
        // KiB on Linux.
        if (r == pid && !WIFSTOPPED(*status)) {
            if (peak_kib) *peak_kib = usage.ru_maxrss;
            return true;
        }
        // A negative result means there is no such child to wait for (already reaped, say); with a
        // timeout of 0 the loop polls exactly once.
        if (r < 0 || std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void KillAndReap(pid_t pid) {
    if (pid <= 0) return;
    int status;
    // A child that has already ended is reaped here and gets no signal.
    if (::waitpid(pid, &status, WNOHANG) == pid) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
}

void PrintStacksIfRunning(pid_t pid) {
    int status;
    // This waitpid also reaps a child that has ended, so after it returns there is nothing left to
    // report.
    if (pid <= 0 || ::waitpid(pid, &status, WNOHANG) != 0 || ::access("/usr/bin/gdb", X_OK) != 0) return;
    std::fprintf(stderr, "the program (pid %d) is still running; its threads:\n", static_cast<int>(pid));
    std::fflush(stderr);
    // gdb's stdout is sent to stderr so the stacks show up with the test's failure; gdb's own
    // messages are dropped.
    const std::string command = "/usr/bin/gdb -nx -batch -p " + std::to_string(pid) +
                                " -ex 'thread apply all bt' </dev/null 1>&2 2>/dev/null";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "(gdb could not read them)\n");
    // The web engine's renderers are children of its zygotes, not of the program.
    std::fprintf(stderr, "the processes it started, and theirs:\n");
    std::fflush(stderr);
    // Walks the tree one level at a time, because ps --ppid takes a comma list: for pid 10 with
    // children 11 and 12, all becomes ",10,11,12", and ${all#,*,} cuts off ",10," so that ps lists
    // only 11 and 12.
    const std::string descendants =
        "p=" + std::to_string(pid) +
        "; all=; while [ -n \"$p\" ]; do all=\"$all,$p\"; "
        "p=$(ps -o pid= --ppid \"$p\" | tr -s ' \\n' ',' | sed 's/^,//; s/,$//'); "
        "done; ps -o pid,ppid,stat,wchan:24,args -p \"${all#,*,}\" 1>&2 2>/dev/null";
    // ps fails when it has no pid to list, so this also reports a program that started nothing.
    if (std::system(descendants.c_str()) != 0) std::fprintf(stderr, "(none)\n");
}

std::vector<unsigned long> ShownChildren(Display* display, Window parent, Window except) {
    Window root, up, *children = nullptr;
    unsigned count = 0;
    std::vector<unsigned long> shown;
    // When the query fails, the result is an empty list and there is nothing to free.
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return shown;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        // IsViewable needs the child and all of its ancestors to be mapped; `except` is skipped
        // before any attributes are read.
        if (children[i] != except && XGetWindowAttributes(display, children[i], &a) &&
            a.map_state == IsViewable)
            shown.push_back(children[i]);
    }
    if (children) XFree(children);
    return shown;
}

bool ShowsWindowOf(Display* display, pid_t pid) {
    // Xlib hands back format-32 property data as C longs, which is why the value is read as an
    // unsigned long below.
    const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
    // Only windows directly under the root count, which is where a full-screen saver's top-level
    // window sits.
    for (const unsigned long window : ShownChildren(display, DefaultRootWindow(display))) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool has = XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type,
                                            &format, &count, &after, &data) == Success &&
                         data && format == 32 && count == 1 &&
                         *reinterpret_cast<const unsigned long*>(data) == static_cast<unsigned long>(pid);
        if (data) XFree(data);
        if (has) return true;
    }
    return false;
}

bool Ending::clean() const {
    return ended() && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Ending FollowEnd(pid_t saver, Display* display, int timeout_ms) {
    Ending e;
    const auto asked = std::chrono::steady_clock::now();
    // Milliseconds since the ask, which is the unit that window_ms and exit_ms are kept in.
    const auto since = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked)
            .count();
    };
    while (since() < timeout_ms) {
        // Only the first poll that finds no window is recorded; later polls leave the value alone.
        if (e.window_ms < 0 && !ShowsWindowOf(display, saver)) e.window_ms = since();
        // A timeout of 0 polls without waiting; on success the status and peak memory land
        // straight in `e`.
        if (WaitFor(saver, 0, &e.status, &e.peak_kib)) {
            e.exit_ms = since();
            // A process that ended before any poll saw its window gone counts its window as gone
            // when it exited.
            if (e.window_ms < 0) e.window_ms = e.exit_ms;
            return e;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // On time-out exit_ms stays -1, so ended() and clean() are false even though the saver has
    // been killed.
    KillAndReap(saver);
    return e;
}

Ending EndOnKey(pid_t saver, Display* display, const std::vector<std::string>& env, int timeout_ms) {
    int status = -1;
    // xdotool's own result is not checked; whether the saver reacted is judged by FollowEnd alone.
    WaitFor(Spawn({"/usr/bin/xdotool", "key", "a"}, env), 5000, &status);
    return FollowEnd(saver, display, timeout_ms);
}

bool EndsOnMouseMove(pid_t saver, const std::vector<std::string>& env, int timeout_ms) {
    // The first move the saver sees is its reference and a later one ends it. Moves that reach a busy
    // saver together come to it as one (the toolkit compresses motion), so the pointer goes back and
    // forth until the saver ends.
    int status = -1;
    int moves = 0;
    const bool ended = WaitUntil(
        [&] {
            int tool_status = -1;
            // Alternates x between 100 and 300, so every move lands somewhere other than the one
            // before.
            const char* x = moves++ % 2 ? "300" : "100";
            WaitFor(Spawn({"/usr/bin/xdotool", "mousemove", x, "200"}, env), 5000, &tool_status);
            // Each round gives the saver up to 250 ms to end, and that is the pacing of the loop.
            return WaitFor(saver, 250, &status);
        },
        std::chrono::milliseconds(timeout_ms), std::chrono::milliseconds(0));
    if (!ended) {
        std::fprintf(stderr, "the saver was still running %d ms after the mouse moved\n", timeout_ms);
        PrintStacksIfRunning(saver);
        KillAndReap(saver);
        return false;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    std::fprintf(stderr, "the saver ended with status %d\n", status);
    return false;
}

bool WaitForGrab(Display* display, SaverGrab grab, int timeout_ms) {
    // The probe asks for the grab on a window that is never mapped: the server answers AlreadyGrabbed
    // while another client holds it and GrabNotViewable otherwise, so the probe never takes it itself
    // (a real grab, released at once, could still refuse the saver's own in that moment).
    XSetWindowAttributes attributes{};
    // A 1×1 InputOnly window that is never mapped, so the grab request can only be refused.
    const Window probe = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, InputOnly,
                                       CopyFromParent, 0, &attributes);
    const bool held = WaitUntil(
        [&] {
            const int status =
                grab == SaverGrab::kKeyboard
                    ? XGrabKeyboard(display, probe, False, GrabModeAsync, GrabModeAsync, CurrentTime)
                    : XGrabPointer(display, probe, False, 0, GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime);
            if (status == GrabSuccess) {
                // The protocol refuses a window that is not viewable; should a server not, let go at once.
                if (grab == SaverGrab::kKeyboard)
                    XUngrabKeyboard(display, CurrentTime);
                else
                    XUngrabPointer(display, CurrentTime);
            }
            // Only AlreadyGrabbed counts, because it means another client holds the grab.
            return status == AlreadyGrabbed;
        },
        std::chrono::milliseconds(timeout_ms), std::chrono::milliseconds(10));
    // XSync makes sure the probe's destruction reaches the server before the caller's next
    // request.
    XDestroyWindow(display, probe);
    XSync(display, False);
    return held;
}

bool PressKeyOnceGrabbed(Display* display, const std::vector<std::string>& env, const std::string& key,
                         int timeout_ms) {
    if (!WaitForGrab(display, SaverGrab::kKeyboard, timeout_ms)) {
        std::fprintf(stderr, "the saver did not take the keyboard within %d ms\n", timeout_ms);
        return false;
    }
    int status = -1;
    // Succeeds only when xdotool ended within 5 s and with status 0.
    return WaitFor(Spawn({"/usr/bin/xdotool", "key", key}, env), 5000, &status) && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

std::string MappedFiles(pid_t pid) {
    // Read as a stream: the kernel gives such files no size.
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    return std::string(std::istreambuf_iterator<char>(maps), {});
}

bool ProcessRunsWith(const std::string& text) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        // Only entries whose names are all digits are processes; /proc also holds entries such as
        // "self" and "sys".
        if (entry.path().filename().string().find_first_not_of("0123456789") != std::string::npos) continue;
        // The arguments in cmdline are separated by NUL bytes, so text that is meant to span two
        // arguments has to contain that NUL.
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

bool NoTemporaryFilesIn(const std::string& folder) {
    // grep prints only the names that begin with "skenvara-", and test -z succeeds when it printed
    // nothing.
    return std::system(("test -z \"$(ls -A " + folder + " | grep '^skenvara-')\"").c_str()) == 0;
}

std::vector<std::string> SaverEnvironment(const std::string& display, const std::string& folder,
                                          const std::string& bus) {
    // HOME, the XDG folders and TMPDIR all point inside `folder`, so whatever the saver writes
    // stays in the test's scratch tree.
    return {"DISPLAY=" + display,
            "DBUS_SESSION_BUS_ADDRESS=" + bus,
            "HOME=" + folder,
            "XDG_CONFIG_HOME=" + folder + "/config",
            "XDG_DATA_HOME=" + folder + "/data",
            "XDG_RUNTIME_DIR=" + folder,
            "TMPDIR=" + folder};
}

std::vector<std::string> WebEnvironment() {
    std::vector<std::string> env;
    // Chromium refuses to run as root with its sandbox; for anyone else it stays on.
    if (::geteuid() == 0) env.push_back("QTWEBENGINE_DISABLE_SANDBOX=1");
    // Sanitizer builds: the web engine's own sized deletes do not match its allocations' types. At exit the
    // leak checker finds two 56-byte blocks held only by the web engine's own (suppressed) leaks, whose
    // allocation stacks hold only frames of the sanitizer runtime, where every stack begins: no
    // suppression can name them alone. The saver's leaks are checked by the display tests without pages.
    env.push_back("ASAN_OPTIONS=new_delete_type_mismatch=0:detect_leaks=0");
    return env;
}

uint32_t ScreenPixel(Display* display, Window window, int x, int y) {
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    // 0xFFFFFFFF cannot come out of the 24-bit mask below, so a failed read is never mistaken for
    // a real colour.
    if (!image) return 0xFFFFFFFF;
    // The mask keeps the low 24 bits of the pixel value, which the checks compare as 0xRRGGBB.
    const uint32_t p = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
    XDestroyImage(image);
    return p;
}

bool WaitForPixels(Display* display, Window window, const std::vector<PixelCheck>& points, int timeout_ms) {
    return WaitUntil(
        [&] {
            // Every point must match within the same poll; a partial match is tried again on the
            // next one.
            for (const PixelCheck& p : points)
                if (ScreenPixel(display, window, p.x, p.y) != p.rgb) return false;
            return true;
        },
        std::chrono::milliseconds(timeout_ms), std::chrono::milliseconds(10));
}

void WriteClsProject(const std::string& path, ColorRef colour) {
    CCommandRegistry registry;
    auto cls = std::make_unique<CCls>();
    cls->param.colour = colour;
    // With a single Cls, the whole scene is one screen of `colour`.
    registry.GetCommandList().Insert(0, std::move(cls));
    SaveSceneToFile(path, registry.GetCommandList());
}

void WriteUrlProject(const std::string& path, ColorRef colour, const std::string& url, int key_mode) {
    // The Url first: once the colour shows, the exit URL is already set, however slow the machine.
    CCommandRegistry registry;
    auto link = std::make_unique<CUrl>();
    link->url = url;
    link->key_mode = key_mode;
    registry.GetCommandList().Insert(0, std::move(link));
    auto cls = std::make_unique<CCls>();
    cls->param.colour = colour;
    registry.GetCommandList().Insert(1, std::move(cls));
    SaveSceneToFile(path, registry.GetCommandList());
}

void WritePictureProject(const std::string& path, const std::vector<uint8_t>& picture, int dx, int dy,
                         ColorRef end_colour) {
    CCommandRegistry registry;
    CCommandList& list = registry.GetCommandList();
    auto image = std::make_unique<CImageText>();
    image->image.assign(picture.begin(), picture.end());
    image->display_name = "claiming.jpg";
    // The raw pointer is taken before the move into the list, which then owns the image and keeps
    // it alive.
    CImageText* target = image.get();
    list.Insert(0, std::move(image));
    auto show = std::make_unique<CShow>();
    auto move = std::make_unique<CMove>();
    // Show and Move get the same absolute position at (0, 0), and each is linked to the image from
    // both sides.
    for (ObjectCommand* c :
         {static_cast<ObjectCommand*>(show.get()), static_cast<ObjectCommand*>(move.get())}) {
        CDisplayParam& d = c->param.display;
        d.start_x_mode = d.start_y_mode = d.end_x_mode = d.end_y_mode = kPosAbsolute;
        d.start_x = d.start_y = d.end_x = d.end_y = 0;
        d.restore_after_hide = 0;
        c->SetTarget(target);
        target->AddDependent(c);
    }
    // Negative ends move the picture up and left by (dx, dy) from its shown place.
    move->param.display.end_x = -dx;
    move->param.display.end_y = -dy;
    move->param.display.step_x = 8;
    list.Insert(1, std::move(show));
    list.Insert(2, std::move(move));
    auto cls = std::make_unique<CCls>();
    cls->param.colour = end_colour;
    // The Cls comes last, so its colour only shows after the picture has been shown and moved.
    list.Insert(3, std::move(cls));
    list.Number();
    SaveSceneToFile(path, list);
}

void WriteMediaProject(const std::string& path, ColorRef colour, int kind, const std::vector<uint8_t>& bytes,
                       MediaPlayOptions options) {
    CCommandRegistry registry;
    CCommandList& list = registry.GetCommandList();
    auto cls = std::make_unique<CCls>();
    cls->param.colour = colour;
    list.Insert(0, std::move(cls));
    // Append hands back a base pointer; the cast is sound because the object was just made as a
    // CMedia.
    auto* media = static_cast<CMedia*>(list.Append(std::make_unique<CMedia>()));
    media->kind = kind;
    media->display_name = options.name;
    media->data.assign(bytes.begin(), bytes.end());
    auto* play = static_cast<CPlay*>(list.Append(std::make_unique<CPlay>()));
    play->SetTarget(media);
    media->AddDependent(play);
    play->param.wait.wait = options.wait;
    play->param.wait.loop = options.loop;
    play->param.wait.x = options.x;
    play->param.wait.y = options.y;
    // Without a wait the Play returns at once, so a 60000 ms Wait keeps the scene, and with it the
    // media, going.
    if (!options.wait) {
        auto pause = std::make_unique<CWait>();
        pause->param.milliseconds = 60000;
        list.Append(std::move(pause));
    }
    SaveSceneToFile(path, list);
}

std::string MakeSaver(const std::string& runtime, const std::string& project, const std::string& folder,
                      const std::string& name, int type) {
    // A saver made with an empty URL.
    return MakeWebSaver(runtime, project, folder, name, type, {});
}

std::string MakeWebSaver(const std::string& runtime, const std::string& project, const std::string& folder,
                         const std::string& name, int type, const std::string& url) {
    CScreenSaverMaker maker;
    maker.SetRuntimePath(runtime);
    maker.SetProjectPath(project);
    ScrMakeSettings s;
    s.file_name = name;
    s.local_folder = folder;
    s.ss_type = type;
    s.url = url;
    std::string made;
    // An empty string stands for failure; on success `made` holds the path of the file that was
    // written.
    return maker.MakeScr(nullptr, s, &made) ? made : std::string();
}

}  // namespace skenvara::test

// skenvara-runtime: the screen saver program. Every screen saver file is a copy of it with a scene and
// its settings appended. "/s" runs it full screen, "-root" / "-window-id N" inside the window of an X11
// screen saver daemon, "/c" (or nothing) asks for the settings, "/a" for the password. "--print-slot"
// prints the logo and icons that the make step may have replaced in this copy, "--check" what its scene
// needs that is missing here.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/slot/program_slot.h"
#include "platform/slot/slot_window_icon.h"
#include "runtime/app/carried_libraries.h"
#include "runtime/app/exit_deadline.h"
#include "runtime/app/runtime_app.h"
#include "runtime/app/saver_check.h"
#include "runtime/saver/saver_rules.h"

namespace {

int g_signal_pipe[2] = {-1, -1};

void OnTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signal_pipe[1], &byte, 1);
}

}  // namespace

int main(int argc, char** argv) {
    // For checking a made file: the logo and icons this copy of the program carries, before any window.
    if (argc == 2 && std::strcmp(argv[1], "--print-slot") == 0)
        return skenvara::PrintSlot(skenvara::OwnRuntimeSlot(), stdout) ? 0 : 1;
    skenvara::UseCarriedLibraries();
    // For an installer: whether this copy's scene can play here, and what is missing if not.
    if (argc == 2 && std::strcmp(argv[1], "--check") == 0)
        return skenvara::RunSaverCheck("/proc/self/exe", stdout);
    // For the make step: which libraries an installer must carry for a scene of these kinds of media.
    if (argc >= 2 && std::strcmp(argv[1], "--list-libraries") == 0)
        return skenvara::ListLoadedLibraries({argv + 2, argv + argc}, stdout);
    // Only the scene's web pages draw through OpenGL. The settings dialog, the preview and the password
    // notice start without the GL driver, whose loading (a software rasteriser on most X servers without
    // a graphics card) was the largest part of their start. A value the user set is kept. In run mode the
    // driver is loaded with the web engine, when a scene first shows a page.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) {
        const std::vector<std::string> args(argv + 1, argv + argc);
        const char* daemon_window = std::getenv("XSCREENSAVER_WINDOW");
        if (skenvara::ParseRuntimeCommand(args, daemon_window, 0).mode != skenvara::RuntimeMode::Run)
            qputenv("QT_XCB_GL_INTEGRATION", "none");
    }
    // Outlives everything below: the end of run mode, the toolkit's and the web engine's included, is
    // bounded by it.
    skenvara::ExitDeadline deadline;
    QApplication qapp(argc, argv);
    QApplication::setApplicationName("skenvara-runtime");
    // The icons of this copy's slot: the user's own when the make step patched them in.
    QApplication::setWindowIcon(skenvara::SlotWindowIcon(skenvara::OwnRuntimeSlot()));

    // The daemon ends a saver with SIGTERM: leave through the event loop, so that the player stops and
    // the temporary pictures of the desktop are deleted.
    if (::pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        auto* notifier = new QSocketNotifier(g_signal_pipe[0], QSocketNotifier::Read, &qapp);
        QObject::connect(notifier, &QSocketNotifier::activated, &qapp, [] {
            char byte;
            while (::read(g_signal_pipe[0], &byte, 1) > 0) {
            }
            QApplication::closeAllWindows();
            QCoreApplication::exit(0);
        });
        struct sigaction sa {};
        sa.sa_handler = OnTerminate;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &sa, nullptr);
        ::sigaction(SIGINT, &sa, nullptr);
    }

    int code;
    {
        skenvara::CRuntimeApp app;
        app.set_exit_deadline(&deadline);
        code = app.Run(argc, argv);
        // The application's own tear-down below is bounded by the deadline too, and ends with this code.
        deadline.SetExitCode(code);
    }
    return code;
}

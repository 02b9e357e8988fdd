// skenvara-runtime: the screen saver program. Every screen saver file is a copy of it with a scene and
// its settings appended. "/s" runs it full screen, "-root" / "-window-id N" inside the window of an X11
// screen saver daemon, "/c" (or nothing) asks for the settings, "/a" for the password. "--print-slot"
// prints the logo and icons that the make step may have replaced in this copy, "--check" what its scene
// needs that is missing here.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/slot/program_slot.h"
#include "platform/slot/slot_window_icon.h"
#include "runtime/app/carried_libraries.h"
#include "runtime/app/exit_deadline.h"
#include "runtime/app/exit_watch.h"
#include "runtime/app/runtime_app.h"
#include "runtime/app/saver_check.h"
#include "runtime/saver/saver_rules.h"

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
    deadline.Prepare();
    // The daemon ends a saver with SIGTERM, the user with a key or the mouse: the window goes and the
    // process ends at once whatever the GUI thread is doing, start-up included.
    skenvara::ExitWatch watch(&deadline, skenvara::CRuntimeApp::kAskedEndDeadlineMs);
    if (!watch.Start()) std::fputs("skenvara: a signal ends the program without its clean-up\n", stderr);
    QApplication qapp(argc, argv);
    QApplication::setApplicationName("skenvara-runtime");
    // The icons of this copy's slot: the user's own when the make step patched them in.
    QApplication::setWindowIcon(skenvara::SlotWindowIcon(skenvara::OwnRuntimeSlot()));
    // The end goes through the event loop all the same, so that the player stops and the temporary
    // pictures of the desktop are deleted.
    watch.SetEndHandler(&qapp, [] {
        QApplication::closeAllWindows();
        QCoreApplication::exit(0);
    });

    int code;
    {
        skenvara::CRuntimeApp app;
        app.set_exit_deadline(&deadline);
        app.set_exit_watch(&watch);
        code = app.Run(argc, argv);
        // The application's own tear-down below is bounded by the deadline too, and ends with this code.
        deadline.SetExitCode(code);
    }
    watch.SetEndHandler(nullptr, {});
    return code;
}

// skenvara-installer: installs the screen saver appended to this program's file for the current user, or
// removes it. With a display it shows a window; --install and --remove work without one.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "installer/installer_run.h"
#include "installer/installer_window.h"
#include "platform/slot/program_slot.h"
#include "platform/slot/slot_window_icon.h"
#include "resources/string_ids.h"

using namespace skenvara;

int main(int argc, char** argv) {
    // For checking a made installer: the icons this copy of the program carries.
    if (argc == 2 && std::strcmp(argv[1], "--print-slot") == 0)
        return PrintSlot(OwnInstallerSlot(), stdout) ? 0 : 1;
    const std::string own = OwnInstallerPath();
    const bool has_display =
        std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM");
    if (argc == 2 && (std::strcmp(argv[1], "--install") == 0 || std::strcmp(argv[1], "--remove") == 0)) {
        const auto action = argv[1][2] == 'i' ? InstallerAction::Install : InstallerAction::Remove;
        const InstallerOutcome outcome = RunInstallerAction(action, own);
        std::fprintf(outcome.ok() ? stdout : stderr, "%s\n", outcome.message.c_str());
        return outcome.exit_status();
    }
    if (argc > 1 || !has_display) {
        std::fprintf(stderr, "%s\n", InstallerText(strings::runtime::kInstallerUsage, argv[0]).c_str());
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setWindowIcon(SlotWindowIcon(OwnInstallerSlot()));
    InstallerWindow window(own);
    window.show();
    return app.exec();
}

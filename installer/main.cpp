// skenvara-installer: installs the screen saver appended to this program's file for the current user, or
// removes it. With a display it shows a window; --install and --remove work without one, and without the
// toolkit: the window is a module that the program loads only to show it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "installer/installer_run.h"
#include "platform/module/embedded_module.h"
#include "platform/module/library_packages.h"
#include "platform/slot/program_slot.h"
#include "resources/string_ids.h"

extern "C" const unsigned char skenvara_installer_window_module_file_start[];
extern "C" const unsigned char skenvara_installer_window_module_file_end[];

using namespace skenvara;

namespace {

using WindowMain = int (*)(int, char**, const char*, const char*);

int ShowWindow(int argc, char** argv, const std::string& own) {
    // Asked before the toolkit starts its threads (the question forks); the window shows it at once, so
    // that the user reads it before choosing Install.
    const std::string notice = InstallerNotice(own);
    std::string error;
    void* entry = LoadEmbeddedModuleEntry(
        "skenvara-installer-window",
        {skenvara_installer_window_module_file_start, skenvara_installer_window_module_file_end},
        "skenvara_installer_window_main", error);
    if (!entry) {
        const std::string library = MissingLibraryOf(error);
        if (library.empty())
            std::fprintf(stderr, "%s: the window cannot be shown: %s\n", argv[0], error.c_str());
        else
            std::fprintf(stderr, "%s: the window needs %s (the Debian package %s)\n", argv[0],
                         library.c_str(), DebianPackageOf(library).c_str());
        std::fprintf(stderr, "%s\n", InstallerText(strings::runtime::kInstallerUsage, argv[0]).c_str());
        return 2;
    }
    return reinterpret_cast<WindowMain>(entry)(argc, argv, own.c_str(), notice.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // For checking a made installer: the icons this copy of the program carries.
    if (argc == 2 && std::strcmp(argv[1], "--print-slot") == 0)
        return PrintSlot(OwnInstallerSlot(), stdout) ? 0 : 1;
    const std::string own = OwnInstallerPath();
    const bool has_display =
        std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM");
    if (argc == 2 && (std::strcmp(argv[1], "--install") == 0 || std::strcmp(argv[1], "--remove") == 0)) {
        const auto action = argv[1][2] == 'i' ? InstallerAction::Install : InstallerAction::Remove;
        const InstallerOutcome outcome = RunInstallerAction(
            action, own, [](const std::string& notice) { std::fprintf(stderr, "%s\n", notice.c_str()); });
        std::fprintf(outcome.ok() ? stdout : stderr, "%s\n", outcome.message.c_str());
        return outcome.exit_status();
    }
    if (argc > 1 || !has_display) {
        std::fprintf(stderr, "%s\n", InstallerText(strings::runtime::kInstallerUsage, argv[0]).c_str());
        return 2;
    }
    return ShowWindow(argc, argv, own);
}

// The installer's window as a module that the installer program carries: the toolkit is loaded only when
// the window is shown, so that "--install" runs on a system that has no Qt (the libraries that the
// screen saver needs come with it).
#include <QApplication>
#include <string>

#include "installer/installer_window.h"
#include "platform/slot/program_slot.h"
#include "platform/slot/slot_window_icon.h"

// `notice`: what the screen saver needs from this system beyond what the installer carries ("" for
// nothing), told before the user chooses Install.
extern "C" __attribute__((visibility("default"))) int skenvara_installer_window_main(int argc, char** argv,
                                                                                     const char* own_path,
                                                                                     const char* notice) {
    QApplication app(argc, argv);
    QApplication::setWindowIcon(skenvara::SlotWindowIcon(skenvara::OwnInstallerSlot()));
    skenvara::InstallerWindow window(own_path, notice);
    window.show();
    return QApplication::exec();
}

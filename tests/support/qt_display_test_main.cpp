// main() of the Qt display tests: the tests run on a private Xvfb (xcb platform); listing the tests for
// ctest needs no server.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <QApplication>
#include <cstring>
#include <memory>

#include "tests/support/no_session_bus.h"
#include "tests/support/xvfb_server.h"

namespace {

// The GL driver that the toolkit loads for an X screen keeps blocks in its own globals and is unloaded
// when the display closes, before the leak checker looks: the blocks then look lost, with no name a
// suppression could match. Every library loaded by the end of the tests stays mapped to the end.
void KeepLoadedLibrariesMapped() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0] == '/')
                ::dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i) listing = listing || std::strstr(argv[i], "gtest_list_tests") != nullptr;
    std::unique_ptr<skenvara::test::XvfbServer> server;
    if (listing) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        server = std::make_unique<skenvara::test::XvfbServer>(1024, 768);
        if (server->ok()) {
            qputenv("DISPLAY", server->display().c_str());
            qputenv("QT_QPA_PLATFORM", "xcb");
        }
        // The toolkit's accessibility connects to the session bus when the first window shows; where the
        // test names no bus, it finds none at once (see no_session_bus.h).
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            qputenv("DBUS_SESSION_BUS_ADDRESS", skenvara::test::kNoSessionBusAddress);
    }
    int result;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
        KeepLoadedLibrariesMapped();
    }
    return result;
}

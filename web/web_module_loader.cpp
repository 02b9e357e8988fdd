// The programs' hosts: the web hosts module that the program file carries (platform/module/module_blob.S)
// is loaded the first time a scene shows a page or plays a movie, or the builder previews a movie. Loading
// it maps the web engine's libraries, which is most of what starting the program would otherwise cost.
#include <dlfcn.h>

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <string>

#include "platform/module/embedded_module.h"
#include "web/deferred_web_hosts.h"
#include "web/web_engine_refusal.h"
#include "web/web_module.h"

extern "C" const unsigned char skenvara_web_module_file_start[];
extern "C" const unsigned char skenvara_web_module_file_end[];

namespace skenvara {

namespace {

QtMessageHandler g_previous_handler = nullptr;

// Loaded after the application object, the web engine warns that shared OpenGL contexts were not asked
// for at the start; the module's start then makes the shared context in the way the web engine provides
// for this. Only those warnings are dropped.
void DropLateGlSetUpWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && text.contains(QLatin1String("AA_ShareOpenGLContexts"))) return;
    g_previous_handler(type, context, text);
}

std::span<const unsigned char> ModuleBytes() {
    return {skenvara_web_module_file_start, skenvara_web_module_file_end};
}

struct Entries {
    WebModuleEntry hosts = nullptr;
    WebModuleFlashEntry flash = nullptr;
};

Entries LoadEntries() {
    const std::span<const unsigned char> bytes = ModuleBytes();
    std::string error;
    g_previous_handler = qInstallMessageHandler(DropLateGlSetUpWarnings);
    void* module = LoadEmbeddedModule("skenvara-web", bytes, error);
    Entries entries;
    if (module) {
        auto start = reinterpret_cast<WebModuleStart>(::dlsym(module, kWebModuleStart));
        entries.hosts = reinterpret_cast<WebModuleEntry>(::dlsym(module, kWebModuleEntry));
        entries.flash = reinterpret_cast<WebModuleFlashEntry>(::dlsym(module, kWebModuleFlashEntry));
        if (start && entries.hosts && entries.flash) {
            start();
        } else {
            error = ::dlerror();
            entries = {};
        }
    }
    qInstallMessageHandler(g_previous_handler);
    if (!entries.hosts)
        std::fprintf(stderr, "skenvara: pages and movies cannot be shown: %s\n", error.c_str());
    // Never unloaded: the web engine's libraries keep threads and exit handlers of their own.
    return entries;
}

// GUI thread: loaded by the first caller, once.
const Entries& LoadedEntries() {
    static const Entries entries = LoadEntries();
    return entries;
}

}  // namespace

std::unique_ptr<WebHosts> MakeWindowWebHosts(QWidget* window, const WebHostOptions& options) {
    // The builder's hosts are made as the linked ones are, and tell the user once a play, as those do, why
    // nothing is shown (they cannot show anything here).
    if (WebEngineRefusedHere() && !options.builder) {
        std::fputs(
            "skenvara: pages and movies are not shown: the web engine does not run as root with its "
            "sandbox (run as an ordinary user)\n",
            stderr);
        return nullptr;
    }
    // The web engine loads and starts when the scene first shows a page or plays a movie, not before its
    // first frame, and not at all in a play that never gets there.
    return std::make_unique<DeferredWebHosts>([window, options]() -> std::unique_ptr<WebHosts> {
        const WebModuleEntry entry = LoadedEntries().hosts;
        if (!entry) return nullptr;
        return std::unique_ptr<WebHosts>(entry(window, &options));
    });
}

FlashControl* MakeFlashControl() {
    const WebModuleFlashEntry entry = LoadedEntries().flash;
    return entry ? entry() : nullptr;
}

std::string WebModuleError() {
    std::string error;
    return LoadEmbeddedModule("skenvara-web", ModuleBytes(), error) ? "" : error;
}

}  // namespace skenvara

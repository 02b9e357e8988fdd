#include "runtime/app/carried_libraries.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <QLibraryInfo>
#include <QtGlobal>
#include <cstdlib>
#include <cstring>

#include "engine/media/midi_sequencer.h"
#include "platform/http/http_library.h"
#include "platform/module/library_packages.h"
#include "platform/module/library_probe.h"
#include "platform/module/media_modules.h"
#include "platform/secret/secret_library.h"

namespace skenvara {

namespace {

struct KindRow {
    const char* name;
    std::string (*error)();  // loads the kind's module: "" when it can be had
};

constexpr KindRow kKinds[] = {
    {"sound", [] { return MediaModuleError(MediaModule::kSound); }},
    {"mp3", [] { return MediaModuleError(MediaModule::kMp3); }},
    {"midi", [] { return MediaModuleError(MediaModule::kMidi); }},
    {"video", [] { return MediaModuleError(MediaModule::kVideo); }},
    // A screen saver that updates from the web: the HTTP client, and the keyring that may hold its
    // password.
    {"http", HttpLibraryError},
    {"secret", SecretLibraryError},
};

constexpr char kPlatformPlugin[] = "platforms/libqxcb.so";

// The X11 platform plugin and its GL integrations: what the toolkit loads by name at start, which no
// DT_NEEDED entry names.
constexpr const char* kPlugins[] = {
    kPlatformPlugin,
    "xcbglintegrations/libqxcb-glx-integration.so",
    "xcbglintegrations/libqxcb-egl-integration.so",
};

// The folder that this program's toolkit library was loaded from; "" when it cannot be told.
std::string ToolkitFolder() {
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<const void*>(&qVersion), &info) || !info.dli_fname) return "";
    std::string folder = info.dli_fname;
    folder.erase(folder.find_last_of('/') == std::string::npos ? 0 : folder.find_last_of('/'));
    return folder;
}

int PrintObject(dl_phdr_info* info, size_t, void* data) {
    const char* name = info->dlpi_name;
    // The program itself has no name; the kernel's vDSO no file; the modules carried inside the program
    // are mapped from descriptors under /proc.
    if (!name || name[0] != '/' || std::strncmp(name, "/proc/", 6) == 0) return 0;
    std::fprintf(static_cast<std::FILE*>(data), "library %s\n", name);
    return 0;
}

}  // namespace

int ListLoadedLibraries(const std::vector<std::string>& kinds, std::FILE* out) {
    int result = 0;
    bool midi = false;
    for (const std::string& kind : kinds) {
        const KindRow* row = nullptr;
        for (const KindRow& r : kKinds)
            if (kind == r.name) row = &r;
        if (!row) {
            std::fprintf(out, "missing %s: no such kind of media\n", kind.c_str());
            result = 4;
            continue;
        }
        midi = midi || kind == "midi";
        if (const std::string why = row->error(); !why.empty()) {
            std::fprintf(out, "missing %s: %s\n", kind.c_str(), why.c_str());
            result = 4;
        }
    }
    const std::string plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString();
    for (const char* plugin : kPlugins) {
        const std::string path = plugins + "/" + plugin;
        if (::access(path.c_str(), R_OK) != 0) continue;  // a GL integration this Qt was built without
        // Mapped only for its dependencies; never called.
        if (!::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            const char* why = ::dlerror();
            std::fprintf(out, "missing %s: %s\n", plugin, why ? why : "it does not load");
            result = 4;
            continue;
        }
        std::fprintf(out, "plugin %s %s\n", plugin, path.c_str());
    }
    if (midi) {
        const std::string font = MidiSoundFontPath();
        if (font.empty()) {
            std::fputs("missing midi: no General MIDI SoundFont\n", out);
            result = 4;
        } else {
            std::fprintf(out, "soundfont %s\n", font.c_str());
        }
    }
    ::dl_iterate_phdr(PrintObject, out);
    return result;
}

std::string PlatformPluginMissing(const std::string& loader) {
    constexpr char kWhat[] = "the screen saver's window";
    std::vector<std::string> folders;
    for (const QByteArray& folder : qgetenv("QT_PLUGIN_PATH").split(':'))
        if (!folder.isEmpty()) folders.push_back(folder.toStdString());
    folders.push_back(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString());
    std::string plugin;
    for (const std::string& folder : folders) {
        if (::access((folder + "/" + kPlatformPlugin).c_str(), R_OK) == 0) {
            plugin = folder + "/" + kPlatformPlugin;
            break;
        }
    }
    if (plugin.empty()) return MissingLibraryLine(kWhat, "libqxcb.so");
    // Mapped only to see that it loads; never called.
    if (::dlopen(plugin.c_str(), RTLD_NOW | RTLD_LOCAL)) return "";
    const char* error = ::dlerror();
    const std::string first = MissingLine(kWhat, error ? error : "the X11 platform plugin does not load");
    // The toolkit's own libraries lie where this program found them: a carried folder is no default path.
    const auto trace = TraceLibraries(loader, plugin, ToolkitFolder());
    if (!trace || trace->not_found.empty()) return first;
    std::string lines;
    for (const std::string& library : trace->not_found)
        lines += (lines.empty() ? "" : "\n") + MissingLibraryLine(kWhat, library);
    return lines;
}

void UseCarriedLibraries() {
    const std::string folder = ToolkitFolder();
    // Only a folder that an installer wrote: the system's own library folder is left alone.
    if (folder.empty() || ::access((folder + "/skenvara-libraries").c_str(), R_OK) != 0) return;
    const QByteArray plugins = QByteArray::fromStdString(folder + "/plugins");
    const QByteArray set = qgetenv("QT_PLUGIN_PATH");
    qputenv("QT_PLUGIN_PATH", set.isEmpty() ? plugins : plugins + ":" + set);
    const std::string font = folder + "/soundfont.sf2";
    if (::access(font.c_str(), R_OK) == 0) ::setenv("SKENVARA_SOUNDFONT", font.c_str(), 0);
}

}  // namespace skenvara

#include "runtime/app/carried_libraries.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <QLibraryInfo>
#include <QtGlobal>
#include <cstdlib>
#include <cstring>

#include "engine/media/midi_sequencer.h"
#include "platform/module/media_modules.h"

namespace skenvara {

namespace {

struct KindRow {
    const char* name;
    MediaModule module;
};

constexpr KindRow kKinds[] = {
    {"sound", MediaModule::kSound},
    {"mp3", MediaModule::kMp3},
    {"midi", MediaModule::kMidi},
    {"video", MediaModule::kVideo},
};

// The X11 platform plugin and its GL integrations: what the toolkit loads by name at start, which no
// DT_NEEDED entry names.
constexpr const char* kPlugins[] = {
    "platforms/libqxcb.so",
    "xcbglintegrations/libqxcb-glx-integration.so",
    "xcbglintegrations/libqxcb-egl-integration.so",
};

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
        midi = midi || row->module == MediaModule::kMidi;
        if (const std::string why = MediaModuleError(row->module); !why.empty()) {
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

void UseCarriedLibraries() {
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<const void*>(&qVersion), &info) || !info.dli_fname) return;
    std::string folder = info.dli_fname;
    folder.erase(folder.find_last_of('/') == std::string::npos ? 0 : folder.find_last_of('/'));
    // Only a folder that an installer wrote: the system's own library folder is left alone.
    if (folder.empty() || ::access((folder + "/skenvara-libraries").c_str(), R_OK) != 0) return;
    const QByteArray plugins = QByteArray::fromStdString(folder + "/plugins");
    const QByteArray set = qgetenv("QT_PLUGIN_PATH");
    qputenv("QT_PLUGIN_PATH", set.isEmpty() ? plugins : plugins + ":" + set);
    const std::string font = folder + "/soundfont.sf2";
    if (::access(font.c_str(), R_OK) == 0) ::setenv("SKENVARA_SOUNDFONT", font.c_str(), 0);
}

}  // namespace skenvara

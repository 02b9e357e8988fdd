/*
 * Turns a loader's failure message into the name of the missing library and a Debian package to
 * install. MissingLine extracts the library with MissingLibraryOf and falls back to the raw
 * message when none is named. MissingLibraryLine formats the line by asking DebianPackageOf, which
 * checks the fixed table kKnown before applying the lower-case naming rule.
 */
#include "platform/module/library_packages.h"

#include <cctype>

namespace skenvara {

namespace {

// Libraries whose package the naming rule does not give.
struct KnownPackage {
    std::string_view soname;
    std::string_view package;
};
// Looked up by exact soname before the naming rule; several sonames may map to one package, as
// both GLib sonames do.
constexpr KnownPackage kKnown[] = {
    {"libSDL2-2.0.so.0", "libsdl2-2.0-0"},
    {"libmpg123.so.0", "libmpg123-0"},
    {"libstdc++.so.6", "libstdc++6"},
    {"libgcc_s.so.1", "libgcc-s1"},
    {"libpng16.so.16", "libpng16-16"},
    {"libjpeg.so.62", "libjpeg62-turbo"},
    {"libz.so.1", "zlib1g"},
    {"liblzma.so.5", "liblzma5"},
    {"libcurl.so.4", "libcurl4"},
    {"libglib-2.0.so.0", "libglib2.0-0"},
    {"libgobject-2.0.so.0", "libglib2.0-0"},
    {"libsecret-1.so.0", "libsecret-1-0"},
    {"libxcb-shm.so.0", "libxcb-shm0"},
    {"libQt6Core.so.6", "libqt6core6"},
    {"libQt6Gui.so.6", "libqt6gui6"},
    {"libQt6Widgets.so.6", "libqt6widgets6"},
    {"libQt6OpenGLWidgets.so.6", "libqt6openglwidgets6"},
    {"libQt6WebEngineWidgets.so.6", "libqt6webenginewidgets6"},
    {"libQt6WebEngineCore.so.6", "libqt6webenginecore6"},
};

}  // namespace

std::string MissingLibraryOf(std::string_view message) {
    const size_t end = message.find(": cannot open shared object file");
    // A message without the loader's phrase names no library; the caller then shows the message
    // itself.
    if (end == std::string_view::npos) return "";
    std::string_view name = message.substr(0, end);
    // The loader's message at a program's start puts "PROGRAM: error while loading shared libraries: "
    // before the library.
    if (const size_t colon = name.rfind(": "); colon != std::string_view::npos) name.remove_prefix(colon + 2);
    // A path such as /usr/lib/libfoo.so.1 keeps only its file name.
    if (const size_t slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    return std::string(name);
}

std::string DebianPackageOf(std::string_view soname) {
    for (const KnownPackage& known : kKnown)
        if (known.soname == soname) return std::string(known.package);
    // libNAME.so.VERSION: the package is libNAMEVERSION in lower case, with a dash between two digits.
    const size_t so = soname.find(".so.");
    // A name with no ".so." part, as for an unversioned file, gives an empty package.
    if (so == std::string_view::npos) return "";
    std::string name(soname.substr(0, so));
    const std::string_view version = soname.substr(so + 4);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Example: libfoo2.so.1 ends its name in a digit, so it becomes libfoo2-1, while libfoo.so.3
    // becomes libfoo3.
    if (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back()))) name += '-';
    return name + std::string(version);
}

std::string MissingLine(std::string_view what, std::string_view loader_message) {
    const std::string library = MissingLibraryOf(loader_message);
    if (library.empty()) return "missing for " + std::string(what) + ": " + std::string(loader_message);
    return MissingLibraryLine(what, library);
}

std::string MissingLibraryLine(std::string_view what, std::string_view library) {
    return "missing for " + std::string(what) + ": " + std::string(library) +
           " (install the Debian package " + DebianPackageOf(library) + ")";
}

}  // namespace skenvara

#include "make/install/saver_install.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

#include "make/install/carried_libraries.h"
#include "make/install/desktop_entry.h"
#include "make/install/xscreensaver_file.h"
#include "platform/file_io.h"
#include "platform/imaging/png_writer.h"
#include "platform/slot/icon_image.h"
#include "platform/slot/program_slot.h"
#include "platform/util/path_util.h"
#include "platform/util/special_folders.h"
#include "platform/util/text_util.h"

namespace skenvara {

namespace {

constexpr size_t kListFileCap = size_t(1) << 20;

bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

// ~/.xscreensaver as it is now. A link is followed, so that the file it points to is edited and the link
// stays (as with a folder of dotfiles kept elsewhere).
struct ListFile {
    std::string target;  // the file that is read and written
    bool exists = false;
    int mode = -1;  // its permission bits; -1 for a new file
    std::string text;
};

bool ReadListFile(const std::string& path, ListFile* out, std::string* error) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) return Fail(error, "cannot read " + path + ": " + std::strerror(errno));
        out->target = path;
        return true;
    }
    out->target = path;
    if (S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (!::realpath(path.c_str(), resolved)) return Fail(error, path + " is a link to a missing file");
        out->target = resolved;
        if (::stat(resolved, &st) != 0) return Fail(error, "cannot read " + out->target);
    }
    ByteBuffer bytes;
    std::string why;
    if (!ReadFileBytes(out->target, bytes, &why, kListFileCap)) return Fail(error, why);
    out->exists = true;
    out->mode = static_cast<int>(st.st_mode & 07777);
    out->text.assign(bytes.begin(), bytes.end());
    return true;
}

bool WriteFile(const std::string& path, std::span<const uint8_t> bytes, int mode, std::string* error) {
    AtomicFile file;
    return file.Open(path, error, mode) && file.Write(bytes.data(), bytes.size(), error) &&
           file.Commit(error);
}

bool WriteText(const std::string& path, const std::string& text, int mode, std::string* error) {
    return WriteFile(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, mode, error);
}

// Removes `path`; a file that is not there counts as removed. `removed` tells whether one was there.
bool RemoveFile(const std::string& path, bool* removed, std::string* error) {
    if (::unlink(path.c_str()) == 0) {
        *removed = true;
        return true;
    }
    if (errno == ENOENT) return true;
    return Fail(error, "cannot remove " + path + ": " + std::strerror(errno));
}

// The large icon that the saver program carries in its slot (the user's own when the make step patched it
// in); nullopt for a program without a slot or icon, which is then listed without a picture.
std::optional<Surface> SaverIcon(std::span<const uint8_t> saver) {
    const auto slot = FindProgramSlot(saver);
    if (!slot || slot->large_icon == 0 || slot->large_icon + kSlotLargeIconBytes > saver.size())
        return std::nullopt;
    return DecodeIconImage(saver.subspan(slot->large_icon, kSlotLargeIconBytes));
}

// One screen saver's record, for its removal: what its list edit changed, and the file it came from.
struct SaverRecord {
    std::optional<XscreensaverUndo> undo;
    std::string from;  // the file's title, control characters and "%" as %XX
};

constexpr char kFromKey[] = "from=";

std::string EncodeFrom(const std::string& title) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : title) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7f && c != '%') {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

SaverRecord ReadSaverRecord(const InstallPaths& paths, const std::string& name) {
    SaverRecord record;
    ByteBuffer bytes;
    if (!ReadFileBytes(paths.record_path(name), bytes, nullptr, 4096)) return record;
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    std::string undo;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(kFromKey))
            record.from = line.substr(sizeof kFromKey - 1);
        else
            undo += line + "\n";
    }
    record.undo = DecodeXscreensaverUndo(undo);
    return record;
}

// What the installs made in this home, so that the last removal leaves it as it was before the first.
struct MadeRecord {
    std::vector<std::string> folders;
    // What the first install changed in ~/.xscreensaver. Each later one records the file as the installs
    // before it left it (`mode: one`, their selection): putting that back when the last goes would keep
    // what they wrote.
    std::optional<XscreensaverUndo> list;
};

MadeRecord ReadMadeRecord(const InstallPaths& paths) {
    MadeRecord made;
    ByteBuffer bytes;
    if (!ReadFileBytes(paths.made_path(), bytes, nullptr, 1 << 16)) return made;
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    std::string list;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("folder /"))
            made.folders.push_back(line.substr(7));
        else if (line.starts_with("list "))
            list += line.substr(5) + "\n";
    }
    if (!list.empty()) made.list = DecodeXscreensaverUndo(list);
    return made;
}

bool WriteMadeRecord(const InstallPaths& paths, const MadeRecord& made, std::string* error) {
    std::string text;
    std::istringstream list(made.list ? EncodeXscreensaverUndo(*made.list) : "");
    for (std::string line; std::getline(list, line);) text += "list " + line + "\n";
    for (const std::string& folder : made.folders) text += "folder " + folder + "\n";
    return WriteText(paths.made_path(), text, 0644, error);
}

// `folder` and those of its parents that are not there yet, up to the first that is.
void AddMissingFolders(const std::string& folder, std::vector<std::string>* made) {
    struct stat st {};
    for (std::string path = folder; path.size() > 1 && ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
         path = path.substr(0, path.find_last_of('/'))) {
        if (std::find(made->begin(), made->end(), path) == made->end()) made->push_back(path);
    }
}

// Whether a screen saver other than `name` is installed here.
bool OthersInstalled(const InstallPaths& paths, const std::string& name) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(paths.saver_folder(), ec)) {
        const std::filesystem::path file = entry.path().filename();
        if ((file.extension() == ".scr" || file.extension() == ".install") && file.stem() != name)
            return true;
    }
    return false;
}

// The last screen saver is gone: the folders the installs created go too, the deepest first, each only
// when nothing else was put there meanwhile.
void TakeBackMadeFolders(const InstallPaths& paths, MadeRecord made) {
    ::unlink(paths.made_path().c_str());
    std::sort(made.folders.begin(), made.folders.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& folder : made.folders) ::rmdir(folder.c_str());
}

}  // namespace

std::optional<InstallPaths> InstallPaths::ForCurrentUser() {
    InstallPaths paths{GetSpecialFolderPath(SpecialFolder::Home), GetAppDataFolder()};
    if (paths.home.empty() || paths.data_home.empty()) return std::nullopt;
    return paths;
}

bool IsScreenSaverName(const std::string& name) {
    return !name.empty() && name.size() <= 64 && IsIdentifierText(name);
}

bool InstallScreenSaver(const InstallPaths& paths, const std::string& name, std::span<const uint8_t> saver,
                        int* index, std::string* error, std::span<const uint8_t> carried,
                        const std::string& from) {
    if (!IsScreenSaverName(name)) return Fail(error, "\"" + name + "\" is not a screen saver name");
    const std::string source = EncodeFrom(from);
    if (const SaverRecord installed = ReadSaverRecord(paths, name);
        !from.empty() && !installed.from.empty() && installed.from != source)
        return Fail(error,
                    "the screen saver installed from \"" + installed.from + "\" has the name \"" + name +
                        "\" too; rename this file so that its letters, digits and \"_\" give another name");
    std::vector<CarriedFile> libraries;
    std::vector<uint8_t> pointed;
    std::string build;
    if (!carried.empty()) {
        if (!UnpackCarriedFiles(carried, &libraries, error)) return false;
        build = RuntimeBuildId(saver);
        pointed.assign(saver.begin(), saver.end());
        if (build.empty() || !PointRunPathAt(pointed, build))
            return Fail(error, "the screen saver's program has no place for the libraries it carries");
        saver = pointed;
    }
    const std::string saver_path = paths.saver_path(name);
    ListFile list;
    if (!ReadListFile(paths.xscreensaver_file(), &list, error)) return false;
    std::string text = list.text;
    XscreensaverUndo undo;
    std::string why;
    if (!AddXscreensaverProgram(text, list.exists, name, saver_path, &undo, index, &why))
        return Fail(error, list.target + " cannot be changed: " + why);
    const std::optional<Surface> icon = SaverIcon(saver);
    const std::string icon_path = icon ? paths.icon_path(name) : std::string();
    const auto entry = ScreenSaverDesktopEntry(name, saver_path, icon_path);
    if (!entry) return Fail(error, "the screen saver's path cannot be written to a desktop entry");
    MadeRecord made = ReadMadeRecord(paths);
    if (!made.list && !OthersInstalled(paths, name) && undo.line_added) made.list = undo;
    std::vector<std::string> folders = {paths.saver_folder(), paths.entry_folder()};
    if (!build.empty()) folders.push_back(paths.library_root());
    for (const std::string& folder : folders) AddMissingFolders(folder, &made.folders);
    for (const std::string& folder : folders) {
        if (!CreateFolderPath(folder)) return Fail(error, "cannot create the folder " + folder);
    }
    if (!WriteMadeRecord(paths, made, error)) return false;

    // A saver installed again, perhaps from another runtime build, leaves the folder it used before.
    if (!build.empty() && !ReleaseCarriedFiles(paths.library_root(), name, error)) return false;
    if (!build.empty() && !InstallCarriedFiles(paths.library_folder(build), libraries, name, error))
        return false;
    // What this call creates is taken back when a later step fails; files that were there stay.
    std::vector<std::string> created;
    auto step = [&](const std::string& path, auto write) {
        const bool existed = FileExists(path);
        if (!write()) return false;
        if (!existed) created.push_back(path);
        return true;
    };
    const bool keep_record = !undo.line_added && FileExists(paths.record_path(name));
    const bool done =
        step(saver_path, [&] { return WriteFile(saver_path, saver, 0755, error); }) &&
        (!icon ||
         step(icon_path, [&] { return WritePngFile(icon_path, *icon, error, PngChannels::Rgba); })) &&
        step(paths.entry_path(name),
             [&] { return WriteText(paths.entry_path(name), *entry, 0644, error); }) &&
        (keep_record || step(paths.record_path(name),
                             [&] {
                                 return WriteText(paths.record_path(name),
                                                  EncodeXscreensaverUndo(undo) +
                                                      (from.empty() ? "" : kFromKey + source + "\n"),
                                                  0644, error);
                             })) &&
        (text == list.text || WriteText(list.target, text, list.mode, error));
    if (done) return true;
    for (const std::string& path : created) ::unlink(path.c_str());
    if (!build.empty()) ReleaseCarriedFiles(paths.library_root(), name, nullptr);
    // A first install leaves nothing behind; a saver that was installed before stays as it was.
    if (!OthersInstalled(paths, name) && !FileExists(saver_path)) TakeBackMadeFolders(paths, made);
    return false;
}

bool RemoveScreenSaver(const InstallPaths& paths, const std::string& name, std::string* error) {
    if (!IsScreenSaverName(name)) return Fail(error, "\"" + name + "\" is not a screen saver name");
    ListFile list;
    if (!ReadListFile(paths.xscreensaver_file(), &list, error)) return false;
    std::optional<XscreensaverUndo> undo = ReadSaverRecord(paths, name).undo;
    // The last of them puts the file back as it was before the first.
    const bool last = !OthersInstalled(paths, name);
    const MadeRecord made = ReadMadeRecord(paths);
    if (last && made.list && undo) undo = made.list;
    std::string text = list.text;
    bool any = false;
    std::string why;
    if (list.exists &&
        !RemoveXscreensaverProgram(text, paths.saver_path(name), undo ? &*undo : nullptr, &any, &why))
        return Fail(error, list.target + " cannot be changed: " + why);
    if (text != list.text) {
        if (text.empty() && undo && undo->file_created) {
            bool removed = false;
            if (!RemoveFile(list.target, &removed, error)) return false;
        } else if (!WriteText(list.target, text, list.mode, error)) {
            return false;
        }
    }
    for (const std::string& path :
         {paths.saver_path(name), paths.icon_path(name), paths.entry_path(name), paths.record_path(name)}) {
        bool removed = false;
        if (!RemoveFile(path, &removed, error)) return false;
        any = any || removed;
    }
    if (!any) return Fail(error, "the screen saver \"" + name + "\" is not installed");
    if (!ReleaseCarriedFiles(paths.library_root(), name, error)) return false;
    if (last) TakeBackMadeFolders(paths, made);
    return true;
}

}  // namespace skenvara

namespace skenvara {

bool InstallScreenSaverFile(const std::string& scr_path, int* index, std::string* error,
                            std::string* installed) {
    const auto paths = InstallPaths::ForCurrentUser();
    if (!paths) {
        if (error) *error = "no home folder";
        return false;
    }
    ByteBuffer bytes;
    std::string why;
    if (!ReadFileBytes(scr_path, bytes, &why)) {
        if (error) *error = scr_path + ": " + why;
        return false;
    }
    const std::string title = GetFileTitlePart(GetFileNamePart(scr_path));
    if (installed) *installed = paths->saver_path(title);
    return InstallScreenSaver(*paths, title, bytes, index, error, {}, title);
}

}  // namespace skenvara

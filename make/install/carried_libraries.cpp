/*
 * Gathers the libraries, plugins and soundfont that a screen saver runtime says it needs, packs
 * them into one checksummed zstd bundle, and unpacks that bundle again at install time.
 * CollectCarriedFiles asks the runtime for its list and reads each file, pointing any library's
 * own run path at its own folder. PackCarriedFiles writes the bundle, and CarriedBundleLength and
 * UnpackCarriedFiles read it back. RuntimeBuildId and PointRunPathAt write the saver's build id
 * into a padded run path entry. InstallCarriedFiles writes the files and lists the saver in the
 * folder's users file, and ReleaseCarriedFiles takes the saver off that list and removes a folder
 * once no saver uses it.
 */
#include "make/install/carried_libraries.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>

#include "platform/desktop/command_runner.h"
#include "platform/elf_image.h"
#include "platform/file_io.h"
#include "platform/util/path_util.h"

namespace skenvara {

namespace {

// The header is these 8 bytes, then the packed length in 8 bytes, then the CRC-32 of the packed
// bytes in 4 bytes, 20 bytes in all.
constexpr char kMagic[8] = {'S', 'K', 'V', 'L', 'I', 'B', 'S', '1'};
constexpr size_t kHeaderBytes = 8 + 8 + 4;
// A bundle holds a toolkit and media libraries (about 120 MB unpacked with FFmpeg): far above that is
// not one of ours.
constexpr uint64_t kMaxUnpacked = uint64_t(1) << 31;
// Unpacking refuses a bundle that holds more entries than this.
constexpr size_t kMaxFiles = 4096;
// Measured on the 211 MB of every media kind: level 3 packs to 87 MB in 2.5 s, 9 to 81 MB in 10 s, 19 to
// 73 MB in 158 s (xz -6: 67 MB, slower still). Every installer is packed at each make: the fast one.
constexpr int kLevel = 3;
// Each install folder's list of the savers that use it, one per line. IsCarriedName refuses this
// name, so no bundle entry can overwrite the list.
constexpr const char* kUsersFile = "skenvara-libraries";
constexpr std::string_view kRunPathPrefix = "$ORIGIN/../lib/";
// PointRunPathAt needs the prefix followed by this many dots. RuntimeBuildId allows at most 32 id
// bytes, whose hex form is 64 characters.
constexpr size_t kRunPathIdRoom = 64;  // the padding the runtime's link leaves for the build id

// Fail always returns false, so "Fail(...) || undo()" runs undo as well and keeps Fail's message.
bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

// Low byte first: Put(out, 0x0102, 2) appends 02 then 01. Get reads the same order back.
void Put(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint64_t Get(const uint8_t* p, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= uint64_t(p[i]) << (8 * i);
    return value;
}

uint32_t Crc32(std::span<const uint8_t> bytes) {
    // The inner call gives the CRC's starting value.
    return static_cast<uint32_t>(crc32_z(crc32_z(0, nullptr, 0), bytes.data(), bytes.size()));
}

// A name the installer may write under the library folder: relative, no empty, "." or ".." part, only
// characters that library and plugin names use.
bool IsCarriedName(std::string_view name) {
    if (name.empty() || name.size() > 255 || name.front() == '/' || name.back() == '/') return false;
    for (const char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || std::strchr("._+-/", c))) return false;
    size_t begin = 0;
    // Each '/'-separated part is checked, the last one included: "plugins//x" and "a/../b" are
    // refused.
    while (begin <= name.size()) {
        const size_t end = std::min(name.find('/', begin), name.size());
        const std::string_view part = name.substr(begin, end - begin);
        if (part.empty() || part == "." || part == "..") return false;
        begin = end + 1;
    }
    return name != kUsersFile;
}

// A library that names its own search folders (DT_RUNPATH or DT_RPATH, as libpulse names its private
// folder) is pointed at its own folder instead: carried, its dependencies lie beside it, and a DT_RUNPATH
// keeps the program's run path from serving them.
void PointOwnRunPathHere(std::vector<uint8_t>& library) {
    // Reads .dynamic as 16-byte tag and value pairs, read low byte first, until tag 0. Each run
    // path string is overwritten in place with "$ORIGIN" and its terminator, but only when the
    // string holds at least 7 characters. "/usr/lib/pulseaudio" becomes "$ORIGIN" followed by
    // bytes that are never read, and a shorter path stays as it was.
    const auto dynamic = FindElfSection(library, ".dynamic");
    const auto strings = FindElfSection(library, ".dynstr");
    if (!dynamic || !strings || dynamic->type == kElfSectionNobits || strings->type == kElfSectionNobits)
        return;
    constexpr uint64_t kRpath = 15, kRunpath = 29;
    static constexpr char kOwn[] = "$ORIGIN";
    for (uint64_t at = dynamic->offset; at + 16 <= dynamic->offset + dynamic->size; at += 16) {
        const uint64_t tag = Get(&library[at], 8), value = Get(&library[at + 8], 8);
        if (tag == 0) break;
        if ((tag != kRpath && tag != kRunpath) || value >= strings->size) continue;
        uint8_t* text = &library[strings->offset + value];
        // The length is bounded by the end of the string table.
        const size_t room = strnlen(reinterpret_cast<const char*>(text), strings->size - value);
        if (room >= sizeof kOwn - 1) std::memcpy(text, kOwn, sizeof kOwn);
    }
}

bool ReadCarried(const std::string& name, const std::string& path, uint32_t mode,
                 std::vector<CarriedFile>* files, std::string* error) {
    ByteBuffer bytes;
    std::string why;
    // A read failure's message names the path.
    if (!ReadFileBytes(path, bytes, &why)) return Fail(error, path + ": " + why);
    files->push_back({name, mode, std::vector<uint8_t>(bytes.begin(), bytes.end())});
    // A soundfont is not a library, so its bytes are left as read.
    if (!name.ends_with(".sf2")) PointOwnRunPathHere(files->back().bytes);
    return true;
}

std::vector<std::string> UsersOf(const std::string& folder) {
    ByteBuffer bytes;
    std::vector<std::string> users;
    // A missing or unreadable file, or one over 1 MiB, gives an empty list. Blank lines are
    // skipped below.
    if (!ReadFileBytes(folder + "/" + kUsersFile, bytes, nullptr, 1 << 20)) return users;
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) users.push_back(line);
    return users;
}

bool WriteUsers(const std::string& folder, const std::vector<std::string>& users, std::string* error) {
    std::string text;
    for (const std::string& user : users) text += user + "\n";
    return WriteFileAtomically(folder + "/" + kUsersFile,
                               {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, error);
}

}  // namespace

// The stem is the name up to the first ".so": "libxcb-randr.so.0" matches by stem and
// "libnss_files.so.2" by family. A name without ".so" is compared whole.
bool LeftToSystem(std::string_view file_name) {
    const std::string_view stem = file_name.substr(0, file_name.find(".so"));
    // By the whole stem: the C library's family, the C++ runtime (the GL driver in the same process was
    // built against the system's, which may be newer than ours), the GL dispatch and driver libraries,
    // and the X11 and xcb client libraries that the X server's own clients and the GL driver bring to
    // every X11 desktop. The toolkit's xcb utility libraries, the XKB, shape and input extensions,
    // xkbcommon with its X11 half (the two share private structures, so they travel together) and SDL's
    // libXss are missing from a desktop that has no Qt program: they are carried.
    static constexpr std::string_view kStems[] = {
        "ld-linux-x86-64",
        "ld-linux-aarch64",
        "libc",
        "libm",
        "libdl",
        "libpthread",
        "librt",
        "libresolv",
        "libutil",
        "libanl",
        "libmvec",
        "libBrokenLocale",
        "libthread_db",
        "libstdc++",
        "libgcc_s",
        "libGL",
        "libEGL",
        "libGLX",
        "libGLdispatch",
        "libOpenGL",
        "libGLESv2",
        "libglapi",
        "libgbm",
        "libdrm",
        "libfontconfig",
        "libfreetype",
        "libexpat",
        "libX11",
        "libX11-xcb",
        "libXau",
        "libXdmcp",
        "libXext",
        "libXrender",
        "libXfixes",
        "libXi",
        "libXcursor",
        "libXrandr",
        "libXxf86vm",
        "libXdamage",
        "libXcomposite",
        "libXinerama",
        "libSM",
        "libICE",
        "libxshmfence",
        "libxcb",
        "libxcb-render",
        "libxcb-shm",
        "libxcb-xfixes",
        "libxcb-sync",
        "libxcb-randr",
        "libxcb-glx",
        "libxcb-dri2",
        "libxcb-dri3",
        "libxcb-present",
    };
    // By family: name service modules, the graphics driver's helpers.
    static constexpr std::string_view kFamilies[] = {"libnss_", "libdrm_"};
    if (std::find(std::begin(kStems), std::end(kStems), stem) != std::end(kStems)) return true;
    return std::any_of(std::begin(kFamilies), std::end(kFamilies),
                       [stem](std::string_view family) { return stem.starts_with(family); });
}

bool CollectCarriedFiles(const std::string& runtime, const SceneMedia& media, bool web_updates,
                         std::vector<CarriedFile>* files, std::string* error) {
    // The runtime gets one word for each media module the scene uses, and "http" and "secret" when
    // web updates are on.
    std::vector<std::string> argv = {runtime, "--list-libraries"};
    static constexpr std::pair<MediaModule, const char*> kKinds[] = {{MediaModule::kSound, "sound"},
                                                                     {MediaModule::kMp3, "mp3"},
                                                                     {MediaModule::kMidi, "midi"},
                                                                     {MediaModule::kVideo, "video"}};
    for (const auto& [module, kind] : kKinds)
        if (std::find(media.modules.begin(), media.modules.end(), module) != media.modules.end())
            argv.push_back(kind);
    if (web_updates) argv.insert(argv.end(), {"http", "secret"});
    ProcessRunner runner;
    const CommandResult listed = runner.Run(argv, std::chrono::seconds(60));
    if (!listed.ran) return Fail(error, runtime + " cannot tell which libraries it needs");
    // On a nonzero exit, each "missing " line of the output adds one name, on its own line, to the
    // error.
    if (listed.exit_code != 0) {
        std::string missing;
        std::istringstream lines(listed.output);
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with("missing ")) missing += "\n" + line.substr(8);
        return Fail(error, "the screen saver's libraries are not all on this system:" + missing);
    }
    files->clear();
    std::set<std::string> names;
    std::istringstream lines(listed.output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string what, first, second;
        words >> what >> first >> second;
        std::string name, path;
        // Every collected file gets mode 0644.
        uint32_t mode = 0644;
        if (what == "library") {
            // By the name the loader looks for: the file name that the DT_NEEDED entries give.
            name = GetFileNamePart(first);
            path = first;
            if (LeftToSystem(name)) continue;
        } else if (what == "plugin") {
            // A plugin line gives a name relative to the plugins folder, then the file's path.
            name = "plugins/" + first;
            path = second;
        } else if (what == "soundfont") {
            // Every soundfont line is stored under one name, so the duplicate check keeps only the
            // first.
            name = "soundfont.sf2";
            path = first;
        } else {
            continue;
        }
        // Bad names and repeated names are skipped without an error, and the first occurrence
        // wins.
        if (!IsCarriedName(name) || !names.insert(name).second) continue;
        if (!ReadCarried(name, path, mode, files, error)) return false;
    }
    return true;
}

// Each entry is laid out as a 4-byte name length, the name, a 4-byte mode, an 8-byte size and the
// bytes. The whole is compressed as one zstd frame, with an empty vector returned when compression
// fails.
std::vector<uint8_t> PackCarriedFiles(const std::vector<CarriedFile>& files) {
    std::vector<uint8_t> raw;
    for (const CarriedFile& file : files) {
        Put(raw, file.name.size(), 4);
        raw.insert(raw.end(), file.name.begin(), file.name.end());
        Put(raw, file.mode, 4);
        Put(raw, file.bytes.size(), 8);
        raw.insert(raw.end(), file.bytes.begin(), file.bytes.end());
    }
    // The buffer is sized to the worst case, so one compress call always has room.
    std::vector<uint8_t> packed(kHeaderBytes + ZSTD_compressBound(raw.size()));
    ZSTD_CCtx* context = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, kLevel);
    ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
    // The content size is written into the frame because UnpackCarriedFiles refuses a frame
    // without it.
    ZSTD_CCtx_setParameter(context, ZSTD_c_contentSizeFlag, 1);
    const size_t size = ZSTD_compress2(context, packed.data() + kHeaderBytes, packed.size() - kHeaderBytes,
                                       raw.data(), raw.size());
    ZSTD_freeCCtx(context);
    if (ZSTD_isError(size)) return {};
    packed.resize(kHeaderBytes + size);
    // The header is written last because it needs the packed size and its CRC.
    std::vector<uint8_t> header(kMagic, kMagic + 8);
    Put(header, size, 8);
    Put(header, Crc32({packed.data() + kHeaderBytes, size}), 4);
    std::copy(header.begin(), header.end(), packed.begin());
    return packed;
}

// 0 when the bytes do not start with the magic, so there is no bundle. nullopt when the header or
// the packed bytes are cut off. Otherwise the header plus packed length: 1000 packed bytes give
// 1020.
std::optional<uint64_t> CarriedBundleLength(std::span<const uint8_t> bytes) {
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kMagic, 8) != 0) return 0;
    if (bytes.size() < kHeaderBytes) return std::nullopt;
    const uint64_t packed = Get(bytes.data() + 8, 8);
    // Comparing against the size minus the header keeps a huge stored length from overflowing an
    // addition.
    if (packed > bytes.size() - kHeaderBytes) return std::nullopt;
    return kHeaderBytes + packed;
}

bool UnpackCarriedFiles(std::span<const uint8_t> bundle, std::vector<CarriedFile>* files,
                        std::string* error) {
    const auto length = CarriedBundleLength(bundle);
    // A missing magic (0) and a cut bundle (nullopt) are both refused here.
    if (!length || *length == 0) return Fail(error, "the carried libraries are cut short");
    const std::span<const uint8_t> packed = bundle.subspan(kHeaderBytes, *length - kHeaderBytes);
    // The CRC is checked before anything is decompressed.
    if (Crc32(packed) != Get(bundle.data() + 16, 4))
        return Fail(error, "the carried libraries are damaged: their checksum does not match");
    const unsigned long long raw_size = ZSTD_getFrameContentSize(packed.data(), packed.size());
    // The size is checked against 2 GiB before the buffer is allocated.
    if (raw_size == ZSTD_CONTENTSIZE_ERROR || raw_size == ZSTD_CONTENTSIZE_UNKNOWN || raw_size > kMaxUnpacked)
        return Fail(error, "the carried libraries are damaged: no size");
    std::vector<uint8_t> raw(raw_size);
    const size_t got = ZSTD_decompress(raw.data(), raw.size(), packed.data(), packed.size());
    if (ZSTD_isError(got) || got != raw.size())
        return Fail(error, std::string("the carried libraries are damaged: ") +
                               (ZSTD_isError(got) ? ZSTD_getErrorName(got) : "short"));
    std::vector<CarriedFile> out;
    size_t at = 0;
    // Reserves n bytes at the cursor and returns where they start. Writing the test as n <= size -
    // at means a huge length from damaged data cannot overflow.
    auto take = [&](size_t n) {
        const bool fits = n <= raw.size() - at;
        const size_t from = at;
        if (fits) at += n;
        return fits ? std::optional<size_t>(from) : std::nullopt;
    };
    while (at < raw.size()) {
        CarriedFile file;
        const auto name_len = take(4);
        const auto name = name_len ? take(Get(&raw[*name_len], 4)) : std::nullopt;
        if (!name) return Fail(error, "the carried libraries are damaged: a name is cut short");
        // at - *name is the name length just taken.
        file.name.assign(reinterpret_cast<const char*>(&raw[*name]), at - *name);
        // 4 bytes of mode and 8 bytes of size.
        const auto head = take(12);
        // With 4096 entries already read, one more is refused.
        if (!head || !IsCarriedName(file.name) || out.size() == kMaxFiles)
            return Fail(error, "the carried libraries are damaged: a bad name");
        // Any mode but 0755 becomes 0644, so a bundle can set no other bits.
        file.mode = static_cast<uint32_t>(Get(&raw[*head], 4)) == 0755 ? 0755 : 0644;
        const auto body = take(Get(&raw[*head + 4], 8));
        if (!body) return Fail(error, "the carried libraries are damaged: " + file.name + " is cut short");
        file.bytes.assign(raw.begin() + static_cast<std::ptrdiff_t>(*body),
                          raw.begin() + static_cast<std::ptrdiff_t>(at));
        out.push_back(std::move(file));
    }
    *files = std::move(out);
    return true;
}

// The build id in lowercase hex, for example 40 characters for a 20-byte id. Returns "" when the
// note is absent, malformed or over 32 bytes.
std::string RuntimeBuildId(std::span<const uint8_t> saver) {
    const auto note = FindElfSection(saver, ".note.gnu.build-id");
    // namesz, descsz, type, "GNU\0", the id.
    if (!note || note->type == kElfSectionNobits || note->size < 16) return "";
    const uint8_t* p = saver.data() + note->offset;
    const uint64_t name_size = Get(p, 4), id_size = Get(p + 4, 4);
    // The name is padded to 4 bytes, so with name_size 4 the id starts at byte 16.
    const uint64_t id_at = 12 + ((name_size + 3) & ~uint64_t(3));
    if (name_size != 4 || id_size == 0 || id_size > kRunPathIdRoom / 2 || id_at + id_size > note->size)
        return "";
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (uint64_t i = 0; i < id_size; ++i) {
        id += kHex[p[id_at + i] >> 4];
        id += kHex[p[id_at + i] & 15];
    }
    return id;
}

// False when the saver's string table has no prefix followed by 64 dots, or when the id is empty
// or too long. Otherwise a 40-character id replaces the first 40 dots and its terminator goes on
// the 41st.
bool PointRunPathAt(std::span<uint8_t> saver, const std::string& build_id) {
    const auto strings = FindElfSection(saver, ".dynstr");
    if (!strings || strings->type == kElfSectionNobits || build_id.empty() ||
        build_id.size() > kRunPathIdRoom)
        return false;
    const std::string_view table(reinterpret_cast<const char*>(saver.data() + strings->offset),
                                 strings->size);
    const std::string padded = std::string(kRunPathPrefix) + std::string(kRunPathIdRoom, '.');
    const size_t at = table.find(padded);
    if (at == std::string_view::npos) return false;
    // The id and a terminator over the padding; the rest of the padding is never read.
    uint8_t* id = saver.data() + strings->offset + at + kRunPathPrefix.size();
    std::memcpy(id, build_id.data(), build_id.size());
    id[build_id.size()] = 0;
    return true;
}

bool InstallCarriedFiles(const std::string& folder, const std::vector<CarriedFile>& files,
                         const std::string& saver, std::string* error) {
    // A folder that other savers of the build share stays whatever happens here.
    std::error_code ec;
    // Whether the folder existed decides what undo removes: a folder created by this call goes,
    // and an older one stays.
    const bool existed = std::filesystem::is_directory(folder, ec);
    if (!CreateFolderPath(folder)) return Fail(error, "cannot create the folder " + folder);
    auto undo = [&] {
        if (!existed) std::filesystem::remove_all(folder, ec);
        return false;
    };
    for (const CarriedFile& file : files) {
        const std::string path = folder + "/" + file.name;
        const size_t slash = path.find_last_of('/');
        if (!CreateFolderPath(path.substr(0, slash)))
            return Fail(error, "cannot create a folder in " + folder) || undo();
        // A library that a running saver has mapped stays whole: the new file replaces its name only.
        AtomicFile out;
        if (!out.Open(path, error, static_cast<int>(file.mode)) ||
            !out.Write(file.bytes.data(), file.bytes.size(), error) || !out.Commit(error))
            return undo();
    }
    std::vector<std::string> users = UsersOf(folder);
    // A saver installed again is listed once.
    if (std::find(users.begin(), users.end(), saver) == users.end()) users.push_back(saver);
    return WriteUsers(folder, users, error) || undo();
}

// Checks every folder under root. A folder that does not list the saver is left alone, one that
// has other users gets its list rewritten, and one whose last user was this saver is removed
// whole. A missing root gives true.
bool ReleaseCarriedFiles(const std::string& root, const std::string& saver, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) return true;
    for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
        const std::string folder = entry.path().string();
        std::vector<std::string> users = UsersOf(folder);
        const auto it = std::find(users.begin(), users.end(), saver);
        if (it == users.end()) continue;
        users.erase(it);
        if (!users.empty()) {
            if (!WriteUsers(folder, users, error)) return false;
            continue;
        }
        std::filesystem::remove_all(folder, ec);
        if (ec) return Fail(error, "cannot remove " + folder + ": " + ec.message());
    }
    return true;
}

}  // namespace skenvara

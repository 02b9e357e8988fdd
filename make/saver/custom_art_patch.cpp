// The user's logo and icon patched into the slot of a program copied into a made file.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "engine/base/notifier.h"
#include "make/custom_art.h"
#include "make/saver/scr_maker.h"
#include "platform/file_io.h"
#include "platform/imaging/icon_file.h"
#include "platform/mapped_file.h"
#include "platform/slot/program_slot.h"
#include "platform/slot/slot_art.h"
#include "platform/string_table.h"
#include "platform/unique_fd.h"
#include "resources/string_ids.h"

namespace skenvara {

namespace {

// Where the slot of the program at `position` of the file lies, in file positions.
std::optional<SlotLocation> LocateSlot(const std::string& path, uint64_t position) {
    MappedFile file;
    if (!file.Open(path)) return std::nullopt;
    const auto bytes = file.bytes();
    if (position >= bytes.size()) return std::nullopt;
    auto where = FindProgramSlot(bytes.subspan(position));
    if (!where) return std::nullopt;
    if (where->logo) where->logo += position;
    where->small_icon += position;
    where->large_icon += position;
    where->payload_crc32 += position;
    return where;
}

bool WriteAt(int fd, std::span<const uint8_t> data, uint64_t position) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::pwrite(fd, data.data() + done, data.size() - done, off_t(position + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

struct Patch {
    std::span<const uint8_t> bytes;
    uint64_t position = 0;
};

// Writes every patch into the existing file at `path`, without truncating it.
bool WritePatches(const std::string& path, std::initializer_list<Patch> patches) {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (fd.get() < 0) return false;
    for (const Patch& p : patches)
        if (!p.bytes.empty() && !WriteAt(fd.get(), p.bytes, p.position)) return false;
    return fd.Close();
}

// The stored first line says what failed; the second which file and why, so that the user can mend it.
void ShowCustomArtFailure(const std::string& why) {
    ShowStopMessage(LoadString(strings::builder::kCustomImageFailed) + "\n\n" + why);
}

// Sets `why` and returns the patch's result `code` for "not done".
int Fail(std::string* why, std::string text, int code) {
    if (why) *why = std::move(text);
    return code;
}

// Why an icon image cannot replace the slot's image of `side` pixels, or "" when it can.
std::string IconImageFault(const std::string& icon_path, std::span<const uint8_t> image, uint32_t side) {
    if (FitsIconSlot(image, side)) return {};
    const std::string size = std::to_string(side) + " x " + std::to_string(side);
    return icon_path + ": its " + size + " image is not an uncompressed 16-colour image of " +
           std::to_string(IconImageBytes(side)) + " bytes";
}

}  // namespace

int CScreenSaverMaker::PatchCustomImage(const std::string& path, uint64_t position, std::string* why) {
    ByteBuffer logo;
    if (!ReadCustomLogo(logo, why)) return -1;
    const auto where = LocateSlot(path, position);
    if (!where || where->logo == 0) return Fail(why, path + " has no place for a logo", -1);
    if (!WritePatches(path, {{std::span<const uint8_t>(logo).subspan(14), where->logo}}))
        return Fail(why, "cannot write " + path, -1);
    return 1;
}

int CScreenSaverMaker::PatchCustomIcon(const std::string& path, uint64_t position, std::string* why) {
    const std::string icon_path = CustomIconPath();
    if (icon_path.empty()) return Fail(why, "no home folder to find Custom.ico in", 0);
    ByteBuffer bytes;
    std::string error;
    if (!ReadFileBytes(icon_path, bytes, &error, kIconFileCap)) return Fail(why, error, 0);
    CIconFile icon;
    if (!icon.LoadFromBytes(std::move(bytes))) return Fail(why, icon_path + " is not an icon file", 0);
    const int large = icon.FindLargeIcon(), small = icon.FindSmallIcon();
    // Nothing to insert is not an insertion.
    if (large < 0 && small < 0)
        return Fail(why, icon_path + " holds no 16-colour 16 x 16 or 32 x 32 image", 0);
    for (const auto& [index, side] : {std::pair{large, 32u}, std::pair{small, 16u}}) {
        if (index < 0) continue;
        const std::string fault = IconImageFault(icon_path, icon.image_bytes(index), side);
        if (!fault.empty()) return Fail(why, fault, 0);
    }
    const auto where = LocateSlot(path, position);
    if (!where) return Fail(why, path + " has no place for icons", 0);
    if (!WritePatches(path, {{icon.image_bytes(large), where->large_icon},
                             {icon.image_bytes(small), where->small_icon}}))
        return Fail(why, "cannot write " + path, 0);
    return 1;
}

// One make writes the art into several programs; a file that cannot be used is said once, not at each.
void CScreenSaverMaker::InsertCustomImage(const std::string& path, uint64_t position) {
    std::string why;
    if (PatchCustomImage(path, position, &why) != 1 && !logo_reported_) {
        logo_reported_ = true;
        ShowCustomArtFailure(why);
    }
}

void CScreenSaverMaker::InsertCustomIcon(const std::string& path, uint64_t position) {
    std::string why;
    if (PatchCustomIcon(path, position, &why) != 1 && !icon_reported_) {
        icon_reported_ = true;
        ShowCustomArtFailure(why);
    }
}

}  // namespace skenvara

// The user's logo and icon patched into the slot of a program copied into a made file.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "engine/player/notifier.h"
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

void ShowCustomArtFailure() {
    ShowStopMessage(LoadString(strings::builder::kCustomImageFailed));
}

}  // namespace

int CScreenSaverMaker::PatchCustomImage(const std::string& path, uint64_t position) {
    const std::string logo_path = CustomLogoPath();
    ByteBuffer logo;
    // A file longer than one that fits is refused by the read's cap.
    if (logo_path.empty() || !ReadFileBytes(logo_path, logo, nullptr, 14 + kSlotLogoBytes) ||
        !FitsLogoSlot(logo))
        return -1;
    const auto where = LocateSlot(path, position);
    if (!where || where->logo == 0) return -1;
    return WritePatches(path, {{std::span<const uint8_t>(logo).subspan(14), where->logo}}) ? 1 : -1;
}

int CScreenSaverMaker::PatchCustomIcon(const std::string& path, uint64_t position) {
    CIconFile icon;
    const std::string icon_path = CustomIconPath();
    if (icon_path.empty() || !icon.Load(icon_path)) return 0;
    const int large = icon.FindLargeIcon(), small = icon.FindSmallIcon();
    if (large < 0 && small < 0) return 0;  // nothing to insert is not an insertion
    if ((large >= 0 && !FitsIconSlot(icon.image_bytes(large), 32)) ||
        (small >= 0 && !FitsIconSlot(icon.image_bytes(small), 16)))
        return 0;
    const auto where = LocateSlot(path, position);
    if (!where) return 0;
    return WritePatches(path, {{icon.image_bytes(large), where->large_icon},
                               {icon.image_bytes(small), where->small_icon}})
               ? 1
               : 0;
}

void CScreenSaverMaker::InsertCustomImage(const std::string& path, uint64_t position) {
    if (PatchCustomImage(path, position) != 1) ShowCustomArtFailure();
}

void CScreenSaverMaker::InsertCustomIcon(const std::string& path, uint64_t position) {
    if (PatchCustomIcon(path, position) != 1) ShowCustomArtFailure();
}

}  // namespace skenvara

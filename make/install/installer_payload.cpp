/*
 * Checks and seals the screen saver that follows an installer program in the same file.
 * FindInstallerPayload measures the installer's own ELF image and finds its slot. It compares the
 * slot's recorded CRC-32 with one computed over every byte after that image, splits off the
 * carried library bundle, then reads the saver program's settings and, when present, loads its
 * scene to learn its media. SealInstallerFile writes that same CRC into the slot, so it must run
 * after every other change to those bytes.
 */
#include "make/install/installer_payload.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include "make/install/carried_libraries.h"
#include "platform/elf_image.h"
#include "platform/little_endian.h"
#include "platform/mapped_file.h"
#include "platform/slot/program_slot.h"
#include "platform/unique_fd.h"
#include "platform/util/path_util.h"
#include "platform/util/text_util.h"
#include "saver_file/scene_loader.h"
#include "saver_file/scr_payload.h"

namespace skenvara {

namespace {

// zlib's CRC-32, started from zlib's own initial value; sealing and checking both hash the same
// span, the bytes after the installer image.
uint32_t PayloadCrc32(std::span<const uint8_t> saver) {
    return static_cast<uint32_t>(crc32_z(crc32_z(0, nullptr, 0), saver.data(), saver.size()));
}

}  // namespace

bool FindInstallerPayload(std::span<const uint8_t> installer, std::span<const uint8_t>* saver,
                          std::string* error, std::span<const uint8_t>* carried, SceneMedia* media) {
    std::string why;
    const auto own = ElfImageLength(installer, &why);
    if (!own) {
        if (error) *error = "the installer is not a program: " + why;
        return false;
    }
    std::span<const uint8_t> rest = installer.subspan(*own);
    if (rest.empty()) {
        if (error) *error = "the installer carries no screen saver";
        return false;
    }
    // First, so that damage anywhere (the runtime program too, which the checks below do not read whole)
    // is told as what it is.
    const auto slot = FindProgramSlot(installer, &why);
    if (!slot) {
        if (error) *error = "the installer program is damaged: " + why;
        return false;
    }
    const uint32_t recorded = Le32(installer.data() + slot->payload_crc32);
    // A recorded zero means the file was never sealed, so only the later checks apply.
    if (recorded != 0 && recorded != PayloadCrc32(rest)) {
        if (error) *error = "the screen saver in the installer is damaged: its checksum does not match";
        return false;
    }
    // The libraries come first; the checksum above covered them too.
    const auto bundle = CarriedBundleLength(rest);
    if (!bundle) {
        if (error) *error = "the libraries in the installer are cut short";
        return false;
    }
    // A bundle length of zero gives an empty span, meaning no libraries are carried.
    if (carried) *carried = rest.first(*bundle);
    rest = rest.subspan(*bundle);
    const auto program = ElfImageLength(rest, &why);
    ScrPayload payload;
    if (!program || !ReadPayloadSettings(rest, *program, &payload, &why)) {
        if (error) *error = "the screen saver in the installer is damaged: " + why;
        return false;
    }
    uint64_t begin = 0, end = 0;
    // Cleared first so that a saver without a scene range reports no media.
    if (media) *media = {};
    if (ScenePayloadRange(rest, *program, payload, &begin, &end)) {
        const auto scene = LoadSceneBytes(rest.subspan(begin, end - begin), &why);
        if (!scene) {
            if (error) *error = "the scene in the installer is damaged: " + why;
            return false;
        }
        if (media) *media = MediaOfScene(scene->GetCommandList());
    }
    *saver = rest;
    return true;
}

bool SealInstallerFile(const std::string& path, std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    std::string why;
    uint64_t field = 0;
    uint8_t crc[4];
    {
        MappedFile file;
        if (!file.Open(path, &why)) return fail(why);
        const auto own = ElfImageLength(file.bytes(), &why);
        const auto slot = own ? FindProgramSlot(file.bytes(), &why) : std::nullopt;
        if (!slot) return fail("the installer program has no slot: " + why);
        field = slot->payload_crc32;
        const uint32_t value = PayloadCrc32(file.bytes().subspan(*own));
        // Stored little-endian to match Le32 on reading: 0x12345678 is written as the bytes 78 56
        // 34 12.
        for (int i = 0; i < 4; ++i) crc[i] = static_cast<uint8_t>(value >> (8 * i));
    }
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    // The result of Close is checked too, so a write error reported only at closing still fails
    // the seal.
    if (fd.get() < 0 || ::pwrite(fd.get(), crc, sizeof crc, static_cast<off_t>(field)) != sizeof crc ||
        !fd.Close())
        return fail("cannot write " + path);
    return true;
}

std::string SaverNameFromInstallerPath(const std::string& path) {
    std::string name;
    for (char c : GetFileTitlePart(GetFileNamePart(path))) {
        // Each character is tested on its own, and the name stops growing at 64 characters, so any
        // allowed characters after that are dropped.
        if (IsIdentifierText(std::string_view(&c, 1)) && name.size() < 64) name += c;
    }
    return name.empty() ? "Screensaver" : name;
}

}  // namespace skenvara

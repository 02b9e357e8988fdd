/*
 * Checks whether the installed screen saver can play here and prints each missing piece on `out`.
 * RunSaverCheck reads the program's own file and tests the X11 platform plugin against the
 * program's ELF interpreter. When the file has a scene appended, it loads the scene to learn which
 * media it uses. It then tests the media modules, the MIDI SoundFont, the web module, Ruffle and
 * the HTTP library in turn.
 */
#include "runtime/app/saver_check.h"

#include <unistd.h>

#include <vector>

#include "engine/media/midi_sequencer.h"
#include "engine/scene/scene_media.h"
#include "platform/elf_image.h"
#include "platform/http/http_library.h"
#include "platform/module/library_packages.h"
#include "platform/module/media_modules.h"
#include "platform/util/ruffle_location.h"
#include "runtime/app/carried_libraries.h"
#include "runtime/saver/settings_rules.h"
#include "saver_file/scene_loader.h"
#include "web/make_web_hosts.h"

namespace skenvara {

namespace {

// Maps a module to the words used in its missing-line; kVideo, and any value outside the listed
// cases, gives "videos".
const char* WhatNeedsIt(MediaModule module) {
    switch (module) {
        case MediaModule::kSound:
            return "sounds";
        case MediaModule::kMp3:
            return "MP3 sounds";
        case MediaModule::kMidi:
            return "MIDI songs";
        case MediaModule::kVideo:
            break;
    }
    return "videos";
}

}  // namespace

int RunSaverCheck(const std::string& own_path, std::FILE* out) {
    OwnScreenSaverFile own;
    std::string error;
    // An unreadable file stops the check at once with 1, before any library is tested.
    if (!ReadOwnScreenSaverFile(own_path, &own, &error)) {
        std::fprintf(out, "the screen saver cannot be read: %s\n", error.c_str());
        return 1;
    }
    int result = 0;
    // Without its window the saver shows nothing: the toolkit would end it at start.
    if (const std::string missing = PlatformPluginMissing(ElfInterpreter(own.bytes())); !missing.empty()) {
        std::fprintf(out, "%s\n", missing.c_str());
        // A missing piece sets 4 but the check goes on, so every missing piece is listed in one
        // run.
        result = 4;
    }
    SceneMedia media;
    uint64_t begin = 0, end = 0;
    // A web-only saver carries no scene: what it downloads is not known here.
    if (ScenePayloadRange(own.bytes(), own.program_length, own.payload, &begin, &end)) {
        std::unique_ptr<CCommandRegistry> registry = LoadOwnScene(own, &error);
        if (!registry) {
            std::fprintf(out, "the scene cannot be read: %s\n", error.c_str());
            // A scene that cannot be read returns 1 even when an earlier line already reported a
            // missing piece.
            return 1;
        }
        // Only the media that the scene's commands use are tested below; with no scene, `media`
        // stays empty and those tests are skipped.
        media = MediaOfScene(registry->GetCommandList());
    }
    for (const MediaModule module : media.modules) {
        // An empty string means the module loaded; anything else is the reason it did not.
        const std::string why = MediaModuleError(module);
        if (why.empty()) continue;
        std::fprintf(out, "%s\n", MissingLine(WhatNeedsIt(module), why).c_str());
        result = 4;
    }
    // MIDI songs need a SoundFont as well as their module, so a loaded module is not enough.
    if (media.midi && MidiSoundFontPath().empty()) {
        std::fputs(
            "missing for MIDI songs: a General MIDI SoundFont (install the Debian package "
            "timgm6mb-soundfont)\n",
            out);
        result = 4;
    }
    if (media.pages) {
        if (const std::string why = WebModuleError(); !why.empty()) {
            std::fprintf(out, "%s\n", MissingLine("pages and Flash movies", why).c_str());
            result = 4;
        }
    }
    // Movies play in Ruffle, which no package of the system holds.
    if (media.flash && !IsRuffleThere()) {
        std::fprintf(out, "%s\n", RuffleMissingLine().c_str());
        result = 4;
    }
    // The HTTP library is loaded only when an update run starts, which may be long after the start.
    if (SaverChecksForUpdates(own.payload.block.player_type)) {
        if (const std::string why = HttpLibraryError(); !why.empty()) {
            std::fprintf(out, "%s\n", MissingLine("updates from the web", why).c_str());
            result = 4;
        }
    }
    // "ok" is printed only when none of the tests above printed a line.
    if (result == 0) std::fputs("ok\n", out);
    return result;
}

}  // namespace skenvara

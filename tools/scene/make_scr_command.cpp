/*
 * Turns the make-scr or make-installer command line into ScrMakeSettings and hands it to
 * CScreenSaverMaker. Options are parsed first. Then the runtime program is found and, for
 * make-installer only, the installer program. The output path is split into folder and file name,
 * and the maker is given the project, runtime and installer paths. Its path result is printed on
 * success; exit code 2 means bad usage and 1 means a program was not found or the make failed.
 */
#include "tools/scene/make_scr_command.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "make/saver/program_finder.h"
#include "make/saver/scr_maker.h"
#include "platform/util/path_util.h"

namespace skenvara {

namespace {

int Usage() {
    std::fprintf(
        stderr,
        "usage: skenvara-scene make-scr PROJECT.vdq OUT.scr [--type 0..3] [--url URL]\n"
        "           [--always-check] [--interval N] [--interval-type 0|1|2] [--user NAME --password PW]\n"
        "           [--no-settings-dialog] [--runtime PATH]\n"
        "       skenvara-scene make-installer PROJECT.vdq OUT.run [the same options] [--installer PATH]\n"
        "  the runtime program is --runtime, else $SKENVARA_RUNTIME, else skenvara-runtime beside\n"
        "  this program or in the build tree; the installer program likewise --installer,\n"
        "  $SKENVARA_INSTALLER, skenvara-installer\n");
    // Exit code 2 keeps a usage error apart from the 1 returned when a program is missing or the
    // make fails.
    return 2;
}

bool ParseInt(const char* text, int lo, int hi, int* out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // Rejects empty text, trailing characters ("12x" leaves end at 'x') and values outside lo..hi;
    // strtol's overflow result lies outside any int range, so it is rejected too.
    if (!*text || *end || v < lo || v > hi) return false;
    *out = static_cast<int>(v);
    return true;
}

}  // namespace

int MakeScrCommand(int argc, char** argv) {
    // argv[0] is the program, argv[1] the subcommand, argv[2] the project and argv[3] the output,
    // so fewer than four arguments leaves an operand missing.
    if (argc < 4) return Usage();
    const std::string project = argv[2];
    const std::string out = argv[3];
    ScrMakeSettings s;
    // The type used when --type is not given.
    s.ss_type = 2;
    const bool installer = std::strcmp(argv[1], "make-installer") == 0;
    std::string runtime, installer_program;
    for (int i = 4; i < argc; ++i) {
        const std::string opt = argv[i];
        // The two flags without a value are matched first, so either may be the last argument; any
        // other option in last place, known or not, ends in Usage.
        const bool has_value = i + 1 < argc;
        if (opt == "--always-check") {
            s.always_check = true;
        } else if (opt == "--no-settings-dialog") {
            s.scr_settings = 1;
        } else if (!has_value) {
            return Usage();
        } else if (opt == "--type") {
            if (!ParseInt(argv[++i], 0, 3, &s.ss_type)) return Usage();
        } else if (opt == "--url") {
            s.url = argv[++i];
        } else if (opt == "--interval") {
            if (!ParseInt(argv[++i], 0, 1 << 30, &s.interval)) return Usage();
        } else if (opt == "--interval-type") {
            if (!ParseInt(argv[++i], 0, 2, &s.interval_type)) return Usage();
        } else if (opt == "--user") {
            // Either --user or --password alone turns HTTP authentication on; the other field then
            // keeps whatever ScrMakeSettings starts it with.
            s.use_http_auth = true;
            s.user_name = argv[++i];
        } else if (opt == "--password") {
            s.use_http_auth = true;
            s.password = argv[++i];
        } else if (opt == "--runtime") {
            runtime = argv[++i];
        } else if (opt == "--installer" && installer) {
            installer_program = argv[++i];
        } else {
            return Usage();
        }
    }
    // The search runs only when --runtime was not given.
    if (runtime.empty()) runtime = FindRuntimeProgram();
    if (runtime.empty()) {
        std::fprintf(stderr,
                     "skenvara-scene: the runtime program skenvara-runtime was not found (--runtime)\n");
        return 1;
    }
    // make-scr never searches, so it passes an empty installer path to the maker.
    if (installer && installer_program.empty()) installer_program = FindInstallerProgram();
    if (installer && installer_program.empty()) {
        std::fprintf(
            stderr, "skenvara-scene: the installer program skenvara-installer was not found (--installer)\n");
        return 1;
    }
    s.file_name = GetFileNamePart(out);
    s.local_folder = GetFolderPart(out);
    // An output with no folder part, such as "a.scr", is written to the current directory.
    if (s.local_folder.empty()) s.local_folder = ".";
    CScreenSaverMaker maker;
    maker.SetProjectPath(project);
    maker.SetRuntimePath(runtime);
    maker.SetInstallerPath(installer_program);
    std::string made;
    if (!(installer ? maker.MakeInstaller(nullptr, s, &made) : maker.MakeScr(nullptr, s, &made))) return 1;
    std::printf("%s\n", made.c_str());
    return 0;
}

}  // namespace skenvara

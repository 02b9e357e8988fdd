#include "installer/installer_run.h"

#include <filesystem>
#include <system_error>

#include <chrono>
#include <sstream>

#include "make/install/carried_libraries.h"
#include "make/install/installer_payload.h"
#include "make/install/saver_hosts.h"
#include "make/install/saver_install.h"
#include "make/install/system_libraries.h"
#include "make/install/web_prerequisites.h"
#include "platform/desktop/command_runner.h"
#include "platform/mapped_file.h"
#include "platform/module/library_packages.h"
#include "platform/string_table.h"
#include "platform/util/path_util.h"
#include "resources/string_ids.h"

namespace skenvara {

namespace ids = strings::runtime;

std::string InstallerText(int id, const std::string& first, const std::string& second) {
    return FillMarks(LoadString(StringTable::Runtime, id), {first, second});
}

std::string OwnInstallerPath() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).string();
}

std::string MissingForSaver(const std::string& saver, const std::string& library_folder) {
    // What the system's loader does not find, for the program and every library carried for it: all at
    // once, where the program's start (and each module's load) names one a run.
    if (const auto libraries = MissingSystemLibraries(saver, library_folder);
        libraries && !libraries->empty()) {
        std::string missing;
        for (const std::string& library : *libraries)
            missing += (missing.empty() ? "" : "\n") + MissingLibraryLine("the screen saver", library);
        return missing;
    }
    // When one is missing all the same, the loader says which on standard error before the program starts.
    ProcessRunner runner(true);
    const CommandResult check = runner.Run({saver, "--check"}, std::chrono::seconds(60));
    if (!check.ran) return "it does not answer its check";
    if (check.exit_code == 0) return "";
    // The check's own lines begin with "missing", a command to run on an indented line after one; without
    // any the program did not start, and what the loader said names the library. The modules' notes on
    // standard error repeat the check's lines.
    const bool started = check.output.find("missing") != std::string::npos;
    std::string missing;
    std::istringstream lines(check.output);
    for (std::string line; std::getline(lines, line);) {
        const bool ours = line.starts_with("missing") || (!missing.empty() && line.starts_with("    "));
        if (started ? !ours : line.empty()) continue;
        if (const std::string library = MissingLibraryOf(line); !started && !library.empty())
            line = MissingLibraryLine("the screen saver", library);
        missing += (missing.empty() ? "" : "\n") + line;
    }
    return missing.empty() ? "its check failed" : missing;
}

namespace {

std::string NoticeFor(const std::string& name, const SceneMedia& media) {
    const std::string missing = MissingWebPrerequisites(media);
    return missing.empty() ? "" : InstallerText(ids::kInstallerLacksForPages, name, missing);
}

}  // namespace

std::string InstallerNotice(const std::string& own_path) {
    MappedFile own;
    std::span<const uint8_t> saver;
    SceneMedia media;
    if (!own.Open(own_path) || !FindInstallerPayload(own.bytes(), &saver, nullptr, nullptr, &media))
        return "";
    return NoticeFor(SaverNameFromInstallerPath(own_path), media);
}

InstallerOutcome RunInstallerAction(InstallerAction action, const std::string& own_path,
                                    const std::function<void(const std::string&)>& say_first) {
    const std::string name = SaverNameFromInstallerPath(own_path);
    const bool install = action == InstallerAction::Install;
    auto failed = [&](const std::string& why) {
        return InstallerOutcome{
            InstallerResult::Failed,
            InstallerText(install ? ids::kInstallerInstallFailed : ids::kInstallerRemoveFailed, name, why)};
    };
    const auto paths = InstallPaths::ForCurrentUser();
    if (!paths) return failed(InstallerText(ids::kInstallerNoHome));
    std::string why;
    if (!install) {
        // The link an administrator made for MATE's screen saver is not the user's to remove.
        const std::string mate = MateSaverPath(paths->saver_path(name));
        std::error_code ec;
        const bool linked = std::filesystem::read_symlink(mate, ec) == paths->saver_path(name);
        if (!RemoveScreenSaver(*paths, name, &why)) return failed(why);
        return {InstallerResult::Done,
                InstallerText(ids::kInstallerRemoved, name) +
                    (linked ? "\n" + InstallerText(ids::kInstallerMateLinkLeft, mate) : "")};
    }
    // The file cannot change while it runs; mapping it reads only the pages that are checked and copied.
    MappedFile own;
    std::span<const uint8_t> saver, carried;
    SceneMedia media;
    if (!own.Open(own_path, &why) || !FindInstallerPayload(own.bytes(), &saver, &why, &carried, &media))
        return failed(why);
    // Pages and movies need what no installer carries: the user hears that first.
    if (say_first) {
        if (const std::string notice = NoticeFor(name, media); !notice.empty()) say_first(notice);
    }
    int index = 0;
    if (!InstallScreenSaver(*paths, name, saver, &index, &why, carried,
                            GetFileTitlePart(GetFileNamePart(own_path))))
        return failed(why);
    // Installed is not yet playing: the system's loader and the saver itself say whether it finds what it
    // needs here.
    const std::string folder = carried.empty() ? "" : paths->library_folder(RuntimeBuildId(saver));
    if (const std::string missing = MissingForSaver(paths->saver_path(name), folder); !missing.empty())
        return {InstallerResult::InstalledLacking, InstallerText(ids::kInstallerCannotRun, name, missing)};
    // Installed either way; the user learns whether anything here will show it.
    const ScreenSaverHosts hosts = FindScreenSaverHosts(paths->saver_path(name));
    return {hosts.shows() ? InstallerResult::Done : InstallerResult::InstalledNoHost,
            InstallerText(ids::kInstallerInstalled, name, std::to_string(index + 1)) + "\n" +
                DescribeScreenSaverHosts(hosts, paths->saver_path(name))};
}

}  // namespace skenvara

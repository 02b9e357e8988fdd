#include "installer/installer_run.h"

#include <filesystem>
#include <system_error>

#include "make/install/installer_payload.h"
#include "make/install/saver_hosts.h"
#include "make/install/saver_install.h"
#include "platform/mapped_file.h"
#include "platform/string_table.h"
#include "resources/string_ids.h"

namespace skenvara {

namespace ids = strings::runtime;

std::string InstallerText(int id, const std::string& first, const std::string& second) {
    std::string text(LoadString(StringTable::Runtime, id));
    for (const auto& [mark, value] : {std::pair{"%1", &first}, std::pair{"%2", &second}}) {
        const size_t at = text.find(mark);
        if (at != std::string::npos) text.replace(at, 2, *value);
    }
    return text;
}

std::string OwnInstallerPath() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).string();
}

InstallerOutcome RunInstallerAction(InstallerAction action, const std::string& own_path) {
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
        if (!RemoveScreenSaver(*paths, name, &why)) return failed(why);
        return {InstallerResult::Done, InstallerText(ids::kInstallerRemoved, name)};
    }
    // The file cannot change while it runs; mapping it reads only the pages that are checked and copied.
    MappedFile own;
    std::span<const uint8_t> saver;
    if (!own.Open(own_path, &why) || !FindInstallerPayload(own.bytes(), &saver, &why)) return failed(why);
    int index = 0;
    if (!InstallScreenSaver(*paths, name, saver, &index, &why)) return failed(why);
    // Installed either way; the user learns whether anything here will show it.
    const ScreenSaverHosts hosts = FindScreenSaverHosts();
    return {hosts.any() ? InstallerResult::Done : InstallerResult::InstalledNoHost,
            InstallerText(ids::kInstallerInstalled, name, std::to_string(index + 1)) + "\n" +
                DescribeScreenSaverHosts(hosts, paths->saver_path(name))};
}

}  // namespace skenvara

#pragma once
// The wizard's make steps on the make library: the screen saver file, the installer file, the Internet
// files and the install for this user, as the Make command runs them.
#include <functional>
#include <string>

#include "builder/wizard/wizard_host.h"

namespace skenvara {

class WizardFileMaker : public WizardMaker {
public:
    // The maker of a project's files, the programs they start with set.
    using MakerOf = std::function<CScreenSaverMaker(const std::string& project)>;
    // Into the user's screen saver folder and the daemon's list; a failure is reported to the user.
    using Installer = std::function<bool(const std::string& scr_path)>;

    WizardFileMaker(MakerOf maker_of, Installer install)
        : maker_of_(std::move(maker_of)), install_(std::move(install)) {}
    // Files that start with the given programs; a failed install is the wizard's error message.
    WizardFileMaker(std::string runtime_program, std::string installer_program);

    bool MakeScr(const std::string& project, MakeProgress* progress, const MakeSettings& settings,
                 std::string* made_path) override;
    bool MakeInstaller(const std::string& project, MakeProgress* progress, const MakeSettings& settings,
                       std::string* made_path) override;
    bool GenerateInternetFiles(const CCommandList& scene, MakeProgress* progress, MakeSettings& settings,
                               std::vector<std::string>* upload_list) override;
    bool Install(const std::string& scr_path) override { return install_(scr_path); }
    bool QuickMake(const std::string& project, const ScrMakeSettings& branding) override;

private:
    MakerOf maker_of_;
    Installer install_;
};

}  // namespace skenvara

#pragma once
// The wizard's make steps on the make library: the screen saver file, the installer file, the Internet
// files and the install for this user, as the Make command runs them.
#include <string>

#include "builder/wizard/wizard_host.h"

namespace skenvara {

class WizardFileMaker : public WizardMaker {
public:
    // The programs that made files start with.
    WizardFileMaker(std::string runtime_program, std::string installer_program)
        : runtime_(std::move(runtime_program)), installer_(std::move(installer_program)) {}

    bool MakeScr(const std::string& project, MakeProgress* progress, const MakeSettings& settings,
                 std::string* made_path) override;
    bool MakeInstaller(const std::string& project, MakeProgress* progress, const MakeSettings& settings,
                       std::string* made_path) override;
    bool GenerateInternetFiles(const CCommandList& scene, MakeProgress* progress, MakeSettings& settings,
                               std::vector<std::string>* upload_list) override;
    // Into the user's screen saver folder and the daemon's list (make/install); a failure is reported.
    bool Install(const std::string& scr_path) override;
    bool QuickMake(const std::string& project, const ScrMakeSettings& branding) override;

private:
    CScreenSaverMaker Maker(const std::string& project) const;

    std::string runtime_;
    std::string installer_;
};

}  // namespace skenvara

#include "builder/wizard/file_maker.h"

#include "builder/wizard/wizard_messages.h"
#include "make/install/saver_install.h"
#include "make/internet_files.h"
#include "make/saver/make_steps.h"
#include "resources/string_ids.h"

namespace skenvara {

CScreenSaverMaker WizardFileMaker::Maker(const std::string& project) const {
    CScreenSaverMaker maker;
    maker.SetProjectPath(project);
    maker.SetRuntimePath(runtime_);
    maker.SetInstallerPath(installer_);
    return maker;
}

bool WizardFileMaker::MakeScr(const std::string& project, MakeProgress* progress, const MakeSettings& s,
                              std::string* made_path) {
    return Maker(project).MakeScr(progress, s, made_path);
}

bool WizardFileMaker::MakeInstaller(const std::string& project, MakeProgress* progress, const MakeSettings& s,
                                    std::string* made_path) {
    return Maker(project).MakeInstaller(progress, s, made_path);
}

bool WizardFileMaker::GenerateInternetFiles(const CCommandList& scene, MakeProgress* progress,
                                            MakeSettings& s, std::vector<std::string>* upload_list) {
    InternetFilesMaker web;
    if (!web.GenerateInternetFiles(scene, InternetSettingsOf(s))) return false;
    s.script_name = web.script_name();
    if (upload_list) *upload_list = web.upload_list();
    if (progress) progress->Step();
    return true;
}

bool WizardFileMaker::Install(const std::string& scr_path) {
    std::string why;
    if (InstallScreenSaverFile(scr_path, nullptr, &why)) return true;
    ShowWizardError(strings::builder::kMakeInstallFailed, {why});
    return false;
}

bool WizardFileMaker::QuickMake(const std::string& project, const ScrMakeSettings& branding) {
    return Maker(project).QuickMake(branding);
}

}  // namespace skenvara

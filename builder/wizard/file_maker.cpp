/*
 * Carries out the wizard's make steps: each project step gets a new screen saver maker from
 * maker_of_ and hands the call to it, the Internet files go straight to the make library, and
 * Install goes through install_. The convenience constructor captures both program paths by value
 * in maker_of_. It also makes install_ report a failed install through the wizard's error message,
 * with the installer's reason.
 */
#include "builder/wizard/file_maker.h"

#include "builder/wizard/wizard_messages.h"
#include "make/install/saver_install.h"
#include "make/saver/make_steps.h"
#include "resources/string_ids.h"

namespace skenvara {

WizardFileMaker::WizardFileMaker(std::string runtime_program, std::string installer_program)
    : maker_of_([runtime = std::move(runtime_program),
                 installer = std::move(installer_program)](const std::string& project) {
          CScreenSaverMaker maker;
          maker.SetProjectPath(project);
          maker.SetRuntimePath(runtime);
          maker.SetInstallerPath(installer);
          return maker;
      }),
      install_([](const std::string& scr_path) {
          std::string why;
          // why receives the installer's reason, which becomes the error message's one argument.
          if (InstallScreenSaverFile(scr_path, nullptr, &why)) return true;
          ShowWizardError(strings::builder::kMakeInstallFailed, {why});
          return false;
      }) {}

bool WizardFileMaker::MakeScr(const std::string& project, MakeProgress* progress, const MakeSettings& s,
                              std::string* made_path) {
    // Each call asks maker_of_ for its own maker, so the project path is set afresh for every
    // step.
    return maker_of_(project).MakeScr(progress, s, made_path);
}

bool WizardFileMaker::MakeInstaller(const std::string& project, MakeProgress* progress, const MakeSettings& s,
                                    std::string* made_path) {
    return maker_of_(project).MakeInstaller(progress, s, made_path);
}

bool WizardFileMaker::GenerateInternetFiles(const CCommandList& scene, MakeProgress* progress,
                                            MakeSettings& s, std::vector<std::string>* upload_list) {
    // Works from the scene rather than a project, and takes the settings non-const so the make
    // library may change them.
    return MakeInternetFiles(scene, progress, s, upload_list);
}

bool WizardFileMaker::QuickMake(const std::string& project, const ScrMakeSettings& branding) {
    return maker_of_(project).QuickMake(branding);
}

}  // namespace skenvara

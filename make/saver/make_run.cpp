// The steps around a Make run: readying the scene, and the one-step make of the presentation savers.
#include "engine/base/notifier.h"
#include "make/saver/scr_maker.h"
#include "platform/string_table.h"
#include "platform/util/path_util.h"
#include "resources/string_ids.h"

namespace skenvara {

bool CScreenSaverMaker::PrepareScene(SceneToMake& view) {
    const std::string path = view.SaveForMake();
    if (path.empty()) {
        GetNotifier().MessageBox(LoadString(strings::builder::kSaveSceneFirst), MessageIcon::Exclamation,
                                 MessageButtons::Ok);
        return false;
    }
    project_path_ = path;
    return view.CheckScene();
}

bool CScreenSaverMaker::QuickMake(const ScrMakeSettings& branding) {
    if (project_path_.empty()) return false;
    ScrMakeSettings s;
    s.ss_type = 3;
    s.always_check = false;
    s.interval_type = 0;
    s.interval = 1;
    s.use_http_auth = false;
    s.scr_settings = branding.scr_settings;
    s.custom_image = branding.custom_image;
    s.custom_icon = branding.custom_icon;
    // A project without a folder part lies in the working folder, where the files then go too.
    s.local_folder = GetFolderPart(project_path_);
    s.file_name = GetFileTitlePart(GetFileNamePart(project_path_));
    return MakeScr(nullptr, s) && MakeInstaller(nullptr, s);
}

}  // namespace skenvara

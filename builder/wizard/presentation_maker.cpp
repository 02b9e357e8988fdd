// The presentation savers: one web page or one Flash movie, full screen, made in one step.
#include "builder/wizard/command_links.h"
#include "builder/wizard/wizard_controller.h"
#include "builder/wizard/wizard_messages.h"
#include "engine/commands/html_commands.h"
#include "platform/util/special_folders.h"
#include "resources/string_ids.h"

namespace skenvara {

int CWizardController::MakePresentationScr(bool html) {
    std::string data, name;
    if (host_.RunPresentationDataDialog(html, &data, &name) != kWizardNext) return 0;
    // Read before the open scene is replaced: a file that cannot be read must not cost the user it.
    std::unique_ptr<CMedia> media;
    if (!html) {
        media = std::make_unique<CMedia>();
        if (!media->LoadFile(data, false)) {
            ShowWizardError(strings::builder::kWizardFlashUnreadable, {data});
            return 0;
        }
    }
    if (!host_.NewScene()) return 0;

    script_.RemoveAll();
    if (html) {
        auto page = std::make_unique<CShowHtml>();
        page->name = data;
        page->is_url = 1;
        page->fullscreen = 1;
        Send(std::move(page));
    } else {
        CCommand* movie = Send(std::move(media));
        auto play = Targeting(std::make_unique<CPlay>(), movie);
        CPlayWaitParam& w = play->param.wait;
        w.wait = 1;
        w.fullscreen = 1;
        w.timed = 1;
        w.timed_milliseconds = 0;
        Send(std::move(play));
    }
    HandOver();

    std::string folder = host_.Setting(setting::kDocPath);
    if (folder.empty()) folder = GetSpecialFolderPath(SpecialFolder::Documents);
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const std::string project = folder + "/" + name + ".vdq";
    if (!SaveScene(project)) return 0;
    ScrMakeSettings branding;
    ReadBranding(branding);
    if (host_.maker().QuickMake(project, branding)) {
        host_.NewScene();
        if (host_.Setting(setting::kShowGotoDlg) != 0) host_.RunFinishedDialog(folder);
    }
    return 1;
}

}  // namespace skenvara

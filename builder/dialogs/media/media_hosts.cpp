#include "builder/dialogs/media/media_hosts.h"

#include "engine/player/notifier.h"
#include "platform/audio/sound_output.h"
#include "platform/string_table.h"
#include "resources/string_ids.h"

namespace skenvara {
namespace {
SoundOutput* installed_output = nullptr;
MediaPreviewer installed_previewer = nullptr;
HtmlFileLoader installed_loader = nullptr;
}  // namespace

SoundOutput* DialogSoundOutput() {
    return installed_output ? installed_output : &SoundOutput::Process();
}

void SetDialogSoundOutput(SoundOutput* output) {
    installed_output = output;
}

void SetMediaPreviewer(MediaPreviewer previewer) {
    installed_previewer = previewer;
}

bool PreviewMedia(const CMedia& media, QWidget* parent) {
    if (installed_previewer) return installed_previewer(media, parent);
    ShowStopMessage(LoadString(strings::builder::kMediaPreviewUnavailable));
    return false;
}

void SetHtmlFileLoader(HtmlFileLoader loader) {
    installed_loader = loader;
}

bool LoadHtmlFile(CShowHtml& page, const std::string& path) {
    if (installed_loader) return installed_loader(page, path);
    ShowStopMessage(LoadString(strings::builder::kPageLoadUnavailable));
    return false;
}

}  // namespace skenvara

/*
 * Each function looks first for a host in the BuilderServices and falls back when there is none:
 * the sound output falls back to the process's own, while the previewer and the page loader fall
 * back to a stop message and return false.
 */
#include "builder/dialogs/media/media_hosts.h"

#include "builder/profile/builder_services.h"
#include "engine/base/notifier.h"
#include "platform/audio/sound_output.h"
#include "platform/string_table.h"
#include "resources/string_ids.h"

namespace skenvara {

SoundOutput* DialogSoundOutput(const BuilderServices& services) {
    SoundOutput* output = services.dialog_sound_output;
    return output ? output : &SoundOutput::Process();
}

bool PreviewMedia(BuilderServices& services, const CMedia& media, QWidget* parent) {
    if (MediaPreviewer preview = services.preview_media) return preview(services, media, parent);
    ShowStopMessage(LoadString(strings::builder::kMediaPreviewUnavailable));
    return false;
}

bool LoadHtmlFile(const BuilderServices& services, CShowHtml& page, const std::string& path) {
    if (HtmlFileLoader load = services.load_html_file) return load(page, path);
    ShowStopMessage(LoadString(strings::builder::kPageLoadUnavailable));
    return false;
}

}  // namespace skenvara

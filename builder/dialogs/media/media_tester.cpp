#include "builder/dialogs/media/media_tester.h"

#include <QCoreApplication>

#include "builder/dialogs/media/media_hosts.h"
#include "engine/base/notifier.h"
#include "engine/commands/media.h"

namespace skenvara {

// Sounds only: video and Flash go to the previewer, so no player window.
MediaTester::MediaTester(BuilderServices& services)
    : services_(services), media_(DialogSoundOutput(services), nullptr) {}

bool MediaTester::Play(const CMedia& media, QWidget* parent) {
    switch (media.kind) {
        case kMediaWave: {
            // Without a sound output nothing plays, as everywhere; a sound that cannot play says why.
            std::string why;
            if (media_.PlayWave(media.data, false, false, nullptr, &why)) return true;
            if (!why.empty())
                GetNotifier().MessageBox(
                    QCoreApplication::translate("skenvara::MediaTester", "This sound cannot be played:\n%1")
                        .arg(QString::fromStdString(why))
                        .toStdString(),
                    MessageIcon::Exclamation, MessageButtons::Ok);
            return false;
        }
        case kMediaMp3:
            media_.mp3().Play(media.data, false, false);
            return true;
        case kMediaMidi:
            media_.StartMidi(media.data, false, StringTable::Builder);
            return true;
        case kMediaAvi:
        case kMediaFlash:
            PreviewMedia(services_, media, parent);
            return false;
        default:
            return false;
    }
}

void MediaTester::StopSounds() {
    media_.StopWave();
    media_.mp3().Stop();
}

}  // namespace skenvara

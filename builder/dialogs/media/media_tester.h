#pragma once
// The test plays of the media dialogs: the sound kinds on the dialogs' sound output (wave and MP3 from
// memory, MIDI from a file in the private temporary folder), video and Flash in the preview. Everything it
// plays ends with it, and its MIDI file is deleted however the dialog ends.
#include <QtGlobal>

#include "engine/player/player_media.h"

class QWidget;

namespace skenvara {

class BuilderServices;
class CMedia;

class MediaTester {
public:
    explicit MediaTester(BuilderServices& services);
    ~MediaTester() { StopAll(); }
    Q_DISABLE_COPY_MOVE(MediaTester)

    // Plays `media` by its kind. True for the sound kinds that play, which go on until stopped or over (a
    // wave that cannot play says why and gives false); the bytes
    // of an MP3, and of a sound that is no wave sound, must stay unchanged until StopSounds(). A wave is
    // decoded into the player's own buffer.
    bool Play(const CMedia& media, QWidget* parent);
    // Ends the wave and MP3 sounds.
    void StopSounds();
    // Ends every sound and deletes the MIDI file.
    void StopAll() { media_.StopAll(); }

    PlayerMedia& media() { return media_; }

private:
    BuilderServices& services_;
    PlayerMedia media_;
};

}  // namespace skenvara

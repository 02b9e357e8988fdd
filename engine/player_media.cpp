/*
 * Owns the play's wave, MP3 and MIDI players on one sound output; a MIDI song plays from a
 * temporary file that stopping the device deletes.
 */
#include "engine/player_media.h"

#include "platform/util/data_files.h"

namespace skenvara {

PlayerMedia::PlayerMedia(SoundOutput* output) : mp3_(output), midi_(output) {
    // Without an output no wave player is made, so wave() stays null and StopWave does nothing.
    if (output) wave_ = std::make_unique<WavePlayer>(*output);
}

void PlayerMedia::StopWave() {
    if (wave_) wave_->Stop();
}

bool PlayerMedia::StartMidi(std::span<const uint8_t> song, bool loop, StringTable table) {
    // Stopping first deletes the previous song's file before the new path replaces it.
    StopMidi();
    TempDataFileResult file = WriteTempDataFile(song, ".mid", table);
    if (!file.ok) return false;
    midi_.file_path = file.path;
    midi_.loop = loop;
    midi_.finished_event().Reset();
    return midi_.Open(file.path, false) == kMciOk && midi_.Play() == kMciOk;
}

void PlayerMedia::StopMidi() {
    midi_.Stop();
    midi_.Close();
    midi_.DeleteFile();
}

void PlayerMedia::StopAll() {
    StopMidi();
    StopWave();
    mp3_.Stop();
}

}  // namespace skenvara

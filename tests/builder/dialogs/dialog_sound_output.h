#pragma once
// The output that the dialogs' test plays go to, made for one test and installed for the dialogs.
#include <memory>
#include <string>

#include "builder/dialogs/media/media_hosts.h"
#include "platform/audio/sound_output.h"
#include "tests/platform/audio/audio_env.h"
#include "tests/support/builder_test_services.h"

namespace skenvara::test {

// An output on SDL's disk driver writing to `raw`, or on no device when `raw` is empty; the dialogs made
// with `services` play on it until the test sets another (dialog_sound_output = nullptr at its end).
inline std::unique_ptr<SoundOutput> OpenDialogSoundOutput(BuilderServices& services, const std::string& raw) {
    AudioEnv audio(raw.empty() ? "nosuchdriver" : "disk", raw);
    auto output = std::make_unique<SoundOutput>();
    services.dialog_sound_output = output.get();
    return output;
}

}  // namespace skenvara::test

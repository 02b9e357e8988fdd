#pragma once
// Sound files made for a test by the command-line tools (sox, lame, python3-midiutil) in a folder of
// the test's own, removed with it.
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/util/temp_folder.h"
#include "tests/support/read_file.h"
#include "tests/support/scratch_dir.h"

namespace skenvara::test {

class SoundFolder {
public:
    std::string File(const std::string& name) const { return scratch_ / name; }

    // Runs a shell command line made by the test itself (no outside input); true on success.
    static bool Run(const std::string& command) {
        return std::system((command + " 2>/dev/null").c_str()) == 0;
    }

    // A sine tone of `seconds` at `rate` Hz with `channels`, encoded as MP3 at 128 kbit/s keeping the rate;
    // "" when the tools are missing.
    std::string Mp3Tone(const std::string& name, int rate, int channels, double seconds) const {
        const std::string wav = File(name + ".wav"), mp3 = File(name + ".mp3");
        const std::string resample = std::to_string(rate / 1000.0);
        if (!Run("sox -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " " + wav +
                 " synth " + std::to_string(seconds) + " sine 440") ||
            !Run("lame --quiet -b 128 --resample " + resample + " " + wav + " " + mp3))
            return "";
        return mp3;
    }

    // One note of `seconds` as a MIDI file; "" when python3-midiutil is missing.
    std::string MidiNote(const std::string& name, double seconds) const {
        // At 120 beats a minute a beat lasts half a second.
        return Midi(name, 1, "m.addNote(0, 0, 60, 0, " + std::to_string(seconds * 2) + ", 100)\n");
    }

    // A MIDI file of `tracks` tracks at 120 beats a minute that python3-midiutil writes from `body`, lines
    // that add to the MIDIFile `m`; "" when python3-midiutil is missing.
    std::string Midi(const std::string& name, int tracks, const std::string& body) const {
        const std::string mid = File(name + ".mid");
        const std::string py = File(name + ".py");
        std::ofstream(py) << "from midiutil import MIDIFile\n"
                          << "m = MIDIFile(" << tracks << ")\n"
                          << "m.addTempo(0, 0, 120)\n"
                          << body << "with open('" << mid << "', 'wb') as f:\n"
                          << "    m.writeFile(f)\n";
        return Run("/usr/bin/python3 " + py) ? mid : "";
    }

    static std::vector<uint8_t> Read(const std::string& path) { return ReadFileOrEmpty(path); }

private:
    ScratchDir scratch_{"skenvara-sound"};
};

// Frames of 16-bit stereo PCM in which a channel is not silent.
inline size_t SoundingFrames(const std::vector<uint8_t>& pcm) {
    size_t n = 0;
    for (size_t i = 0; i + 4 <= pcm.size(); i += 4) {
        int16_t l, r;
        std::memcpy(&l, &pcm[i], 2);
        std::memcpy(&r, &pcm[i + 2], 2);
        n += l != 0 || r != 0;
    }
    return n;
}

// The files in the process's private temporary folder.
inline size_t TempFilesLeft() {
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(GetTempFolderPath()))
        n += entry.is_regular_file();
    return n;
}

}  // namespace skenvara::test

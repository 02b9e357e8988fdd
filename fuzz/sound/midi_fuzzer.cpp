// The MIDI reader, and what the synthesizer's player does with every song that the reader lets through:
// it reads the song when it plays it and runs its events. No SoundFont is loaded: the notes find no
// instrument, but every event is read and dispatched. A song that the reader passes and the player then
// reports as unreadable is a finding too: it would play as silence with no error.
#include <fluidsynth.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine/media/midi_file.h"

namespace {
bool g_player_error = false;

void OnError(int, const char* message, void*) {
    std::fprintf(stderr, "player: %s\n", message);
    g_player_error = true;
}
void Quiet(int, const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (int level = 0; level < LAST_LOG_LEVEL; ++level)
        fluid_set_log_function(level, level <= FLUID_ERR ? OnError : Quiet, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!skenvara::IsPlayableMidiFile({data, size})) return 0;
    g_player_error = false;
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    fluid_settings_setint(settings, "synth.lock-memory", 0);
    fluid_synth_t* synth = new_fluid_synth(settings);
    fluid_player_t* player = new_fluid_player(synth);
    if (fluid_player_add_mem(player, data, size) == FLUID_OK && fluid_player_play(player) == FLUID_OK) {
        // Two seconds of the song at most.
        float buffer[2 * 1024];
        for (int block = 0; block < 86 && fluid_player_get_status(player) == FLUID_PLAYER_PLAYING; ++block)
            fluid_synth_write_float(synth, 1024, buffer, 0, 2, buffer, 1, 2);
    }
    if (g_player_error) __builtin_trap();
    delete_fluid_player(player);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return 0;
}

#pragma once
// The structure of a Standard MIDI File, checked before the synthesizer's player reads it. The player reads
// a file only when it plays it, and one that it cannot read then plays as silence with no error; some
// damaged files it reads wrongly (a tempo of zero, a data byte with its top bit set). So the song is checked
// whole here: the header, each track it declares and each event in them must be complete and of a kind the
// player takes, or the song is refused.
#include <cstdint>
#include <span>

namespace skenvara {

// Larger songs are refused: the player holds each event in a structure about ten times its size.
constexpr size_t kMaxMidiFileBytes = size_t(16) << 20;

// True when `song` is a MIDI file that the sequencer can play.
bool IsPlayableMidiFile(std::span<const uint8_t> song);

}  // namespace skenvara

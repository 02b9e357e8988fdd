/*
 * Checks IsPlayableMidiFile against a table of Standard MIDI Files built byte by byte, each row
 * named and marked playable or not. The rows come from the helpers in midi_bytes.h, changed in one
 * place each: a header field, a declared length, a status byte or a meta event's length. Every row
 * is checked before the one assertion, so a failure names each row that came out wrong.
 */
#include "engine/media/midi_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/media/midi_bytes.h"

namespace skenvara {
namespace {

using namespace test;

// A format-0 file with a single track around `events`; the track's length is taken from `events`,
// and only the division can be changed, so rows test the division or the events alone.
Bytes OneTrack(const Bytes& events, uint32_t division = 96) {
    return Cat({MidiHeader(0, 1, division), MidiTrack(events)});
}

// Each refused row is a file that the synthesizer's player would play as silence, or read wrongly; each
// accepted row one that it plays.
TEST(MidiFileTest, AcceptsWhatThePlayerPlaysAndRefusesTheRest) {
    // MidiNoteEvents holds no end-of-track event, so rows that add their own bytes put `eot` after
    // them to keep that event last.
    const Bytes note = MidiNoteEvents(), eot = MidiEndOfTrack();
    const Bytes song = MidiOneNote();
    // The header declares 128 tracks and the loop appends 128 whole tracks, so this file is
    // refused on its track count alone, not on a missing track.
    Bytes too_many_tracks = MidiHeader(1, 128, 96);
    for (int i = 0; i < 128; ++i) too_many_tracks = Cat({too_many_tracks, MidiTrack(Cat({note, eot}))});
    // In "an event past its track's declared end", the declared length of 6 covers the delta 0,
    // the three note-on bytes, the one-byte delta 96 and the note-off's status byte. Its two data
    // bytes lie beyond the track even though the file still holds them. Vlq(0x0FFFFFFF) is the
    // largest four-byte quantity, which is why the five-byte delta is refused.
    struct Case {
        const char* name;
        Bytes file;
        bool playable;
    } cases[] = {
        {"one note", song, true},
        {"running status", OneTrack(Cat({Vlq(0), {0x90, 0x3C, 0x64}, Vlq(96), {0x3C, 0x00}, eot})), true},
        {"no end-of-track event", OneTrack(note), true},
        {"the last track declared longer than the file",
         Cat({MidiHeader(0, 1, 96), MidiTrack(Cat({note, eot}), 1000)}), true},
        {"bytes after the end-of-track event and after the last track",
         Cat({MidiHeader(0, 1, 96), MidiTrack(Cat({note, eot, {0x00, 0x90}})), {'j', 'u', 'n', 'k'}}), true},
        {"format 2, an empty first track",
         Cat({MidiHeader(2, 2, 96), MidiTrack({}), MidiTrack(Cat({note, eot}))}), true},
        {"system exclusive without its closing byte",
         OneTrack(Cat({Vlq(0), {0xF0, 0x02, 0x7E, 0x7F}, note, eot})), true},
        {"the slowest tempo and a long delta",
         OneTrack(
             Cat({Vlq(0), {0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF}, Vlq(0x0FFFFFFF), {0x90, 0x3C, 0x64}, eot})),
         true},

        {"empty", {}, false},
        {"a wave file", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}, false},
        {"a header of eight bytes",
         Cat({{'M', 'T', 'h', 'd', 0, 0, 0, 8, 0, 0, 0, 1, 0, 96, 0, 0}, MidiTrack(Cat({note, eot}))}),
         false},
        {"format 3", Cat({MidiHeader(3, 1, 96), MidiTrack(Cat({note, eot}))}), false},
        {"no tracks", MidiHeader(0, 0, 96), false},
        {"more tracks than the player keeps", too_many_tracks, false},
        {"a track declared but missing", Cat({MidiHeader(1, 2, 96), MidiTrack(Cat({note, eot}))}), false},
        {"another chunk before the track",
         Cat({MidiHeader(0, 1, 96), {'X', 'F', 'I', 'H', 0, 0, 0, 0}, MidiTrack(Cat({note, eot}))}), false},
        {"a division of zero", OneTrack(Cat({note, eot}), 0), false},
        {"SMPTE time", OneTrack(Cat({note, eot}), 0xE728), false},
        {"cut inside an event", {song.begin(), song.end() - 5}, false},
        {"an event past its track's declared end",
         Cat({MidiHeader(0, 1, 96), MidiTrack(Cat({note, eot}), 6), {0x00}}), false},
        {"a data byte first", OneTrack(Cat({Vlq(0), {0x3C, 0x64}, eot})), false},
        // The player would read the data bytes as another meta event.
        {"running status after a meta event",
         OneTrack(
             Cat({Vlq(0), {0x90, 0x3C, 0x64}, Vlq(0), {0xFF, 0x01, 0x01, 'a'}, Vlq(96), {0x3C, 0x02}, eot})),
         false},
        {"running status after system exclusive",
         OneTrack(Cat({Vlq(0), {0x90, 0x3C, 0x64}, Vlq(0), {0xF0, 0x01, 0xF7}, Vlq(96), {0x3C, 0x00}, eot})),
         false},
        {"a data byte with its top bit set", OneTrack(Cat({Vlq(0), {0x90, 0xBC, 0x64}, eot})), false},
        {"a five-byte delta", OneTrack(Cat({{0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 0x3C, 0x64}, eot})), false},
        {"an escape event", OneTrack(Cat({Vlq(0), {0xF7, 0x01, 0xF8}, note, eot})), false},
        {"a real-time byte", OneTrack(Cat({Vlq(0), {0xF8}, note, eot})), false},
        {"system exclusive past the track's end", OneTrack(Cat({Vlq(0), {0xF0}, Vlq(300), {0x7E}})), false},
        {"a meta event past the track's end", OneTrack(Cat({Vlq(0), {0xFF, 0x01}, Vlq(1000), {'a'}})), false},
        {"a tempo of zero", OneTrack(Cat({Vlq(0), {0xFF, 0x51, 0x03, 0, 0, 0}, note, eot})), false},
        {"a tempo of two bytes", OneTrack(Cat({Vlq(0), {0xFF, 0x51, 0x02, 0x07, 0xA1}, note, eot})), false},
        {"a time signature of three bytes", OneTrack(Cat({Vlq(0), {0xFF, 0x58, 0x03, 4, 2, 24}, note, eot})),
         false},
        {"a key signature of one byte", OneTrack(Cat({Vlq(0), {0xFF, 0x59, 0x01, 0}, note, eot})), false},
        {"a time code offset of two bytes", OneTrack(Cat({Vlq(0), {0xFF, 0x54, 0x02, 0, 0}, note, eot})),
         false},
        {"an end of track with a byte", OneTrack(Cat({note, {0x00, 0xFF, 0x2F, 0x01, 0x00}})), false},
    };
    // Each mismatch adds its name and the wrong outcome. "refused" means a playable row was
    // rejected, and "accepted" means a bad row passed.
    std::string failures;
    for (const Case& c : cases)
        if (IsPlayableMidiFile(c.file) != c.playable)
            failures += std::string("\n  ") + c.name + (c.playable ? ": refused" : ": accepted");
    EXPECT_TRUE(failures.empty()) << failures;
}

}  // namespace
}  // namespace skenvara

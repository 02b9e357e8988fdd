#pragma once
// Standard MIDI Files built byte by byte for the tests of the MIDI reader and its fuzzer's seeds.
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace skenvara::test {

using Bytes = std::vector<uint8_t>;

inline void PutBe(Bytes& out, uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A variable-length quantity as MIDI files write it.
inline Bytes Vlq(uint32_t value) {
    Bytes out{static_cast<uint8_t>(value & 0x7F)};
    while (value >>= 7) out.insert(out.begin(), static_cast<uint8_t>((value & 0x7F) | 0x80));
    return out;
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

inline Bytes MidiHeader(uint32_t format, uint32_t tracks, uint32_t division) {
    Bytes out{'M', 'T', 'h', 'd'};
    PutBe(out, 6, 4);
    PutBe(out, format, 2);
    PutBe(out, tracks, 2);
    PutBe(out, division, 2);
    return out;
}

// A track chunk around `events`; `declared` overrides the length written in it.
inline Bytes MidiTrack(const Bytes& events, int64_t declared = -1) {
    Bytes out{'M', 'T', 'r', 'k'};
    PutBe(out, declared < 0 ? static_cast<uint32_t>(events.size()) : static_cast<uint32_t>(declared), 4);
    out.insert(out.end(), events.begin(), events.end());
    return out;
}

// Middle C for a beat at 96 ticks a beat, and the end of a track.
inline Bytes MidiNoteEvents() {
    return Cat({Vlq(0), {0x90, 0x3C, 0x64}, Vlq(96), {0x80, 0x3C, 0x40}});
}
inline Bytes MidiEndOfTrack() {
    return {0x00, 0xFF, 0x2F, 0x00};
}

// One track of one note: the smallest song that plays.
inline Bytes MidiOneNote() {
    return Cat({MidiHeader(0, 1, 96), MidiTrack(Cat({MidiNoteEvents(), MidiEndOfTrack()}))});
}

}  // namespace skenvara::test

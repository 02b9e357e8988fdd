#pragma once
// A small scene made from code: every command type, linked and indented. The developer command prints
// it, tests and benchmarks start from it, and the fuzzers take its bytes as a seed.
#include <cstdint>
#include <vector>

#include "engine/scene/command_registry.h"

namespace skenvara {

// Fills `list` (which should be empty) with the sample scene.
void BuildSampleScene(CCommandList& list);

// A tiny valid 24-bit BMP file of `width` x `height` with a colour gradient.
std::vector<uint8_t> MakeSampleBmp(int width, int height);

// A short chime as a whole wave file (22,050 Hz, 16-bit mono, 0.6 s) at -6 dBFS at its loudest.
std::vector<uint8_t> MakeSampleChime();

// A JPEG of a few hundred bytes whose header claims side x side pixels: its scan ends at once, and the
// decoder fills the rest in mid-grey. Empty if it could not be made.
std::vector<uint8_t> MakeClaimingJpeg(int side);

}  // namespace skenvara

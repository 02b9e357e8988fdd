#pragma once
// The start window's four pictures, PNG files drawn at build time by make_start_pictures.
#include <cstdint>
#include <span>

namespace skenvara {

enum class StartPicture { Wizard, EmptyScene, Open, Introduction };
constexpr int kStartPictureSize = 48;

// The picture's PNG bytes.
std::span<const uint8_t> StartPicturePng(StartPicture picture);

}  // namespace skenvara

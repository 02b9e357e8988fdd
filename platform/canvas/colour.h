#pragma once
// The two colour encodings the drawing layer deals in. A Pixel is what a Surface stores: 0xFFRRGGBB,
// the top byte always 0xFF so that a surface can be handed to a toolkit as 32-bit RGB without conversion.
// A ColorRef is the Windows colour value the scenes store: 0x00BBGGRR, red in the low byte.
#include <cstdint>

namespace skenvara {

using Pixel = uint32_t;
using ColorRef = uint32_t;

constexpr Pixel kOpaque = 0xFF000000u;
constexpr Pixel kBlackPixel = 0xFF000000u;
constexpr Pixel kWhitePixel = 0xFFFFFFFFu;

// What a read outside the surface or the clip reports, as GetPixel does on Windows.
constexpr ColorRef kInvalidColorRef = 0xFFFFFFFFu;

// The high byte of a ColorRef (palette flags on Windows) carries no colour and is ignored.
constexpr Pixel PixelFromColorRef(ColorRef c) {
    return kOpaque | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

constexpr ColorRef ColorRefFromPixel(Pixel p) {
    return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16);
}

constexpr Pixel MakePixel(uint8_t red, uint8_t green, uint8_t blue) {
    return kOpaque | (uint32_t{red} << 16) | (uint32_t{green} << 8) | blue;
}

constexpr uint8_t PixelRed(Pixel p) {
    return static_cast<uint8_t>(p >> 16);
}
constexpr uint8_t PixelGreen(Pixel p) {
    return static_cast<uint8_t>(p >> 8);
}
constexpr uint8_t PixelBlue(Pixel p) {
    return static_cast<uint8_t>(p);
}

}  // namespace skenvara

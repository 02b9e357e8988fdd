#pragma once
// The 60-byte font description that scenes and the options file store (the single-byte LOGFONT layout).
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace skenvara {

struct LogFont {
    int32_t height = 0;
    int32_t width = 0;
    int32_t escapement = 0;
    int32_t orientation = 0;
    int32_t weight = 0;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strike_out = 0;
    uint8_t char_set = 0;
    uint8_t out_precision = 0;
    uint8_t clip_precision = 0;
    uint8_t quality = 0;
    uint8_t pitch_and_family = 0;
    char face_name[32] = {};

    static constexpr size_t kFaceSize = sizeof(face_name);

    // The face name up to its terminator (a stored name may lack one: then all 32 bytes).
    std::string FaceName() const { return std::string(face_name, strnlen(face_name, kFaceSize)); }
    // Stores at most 31 bytes and a terminator, never cutting a UTF-8 sequence in half.
    void SetFaceName(std::string_view name);

    bool operator==(const LogFont& o) const;
};

constexpr size_t kLogFontSize = 60;

// The font that commands and the options start with: "MS Sans Serif", height -11, everything else 0.
LogFont DefaultLogFont();

}  // namespace skenvara

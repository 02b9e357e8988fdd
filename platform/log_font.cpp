/*
 * Sets and compares LogFont's fixed 32-byte face name and builds the default font.
 */
#include "platform/log_font.h"

namespace skenvara {

void LogFont::SetFaceName(std::string_view name) {
    // Keeps room for a terminator. If the first byte left out is a UTF-8 continuation byte, n
    // moves back to the lead byte of that sequence, so the whole sequence is excluded.
    size_t n = name.size() < kFaceSize - 1 ? name.size() : kFaceSize - 1;
    // Back off over UTF-8 continuation bytes so the stored name stays valid text.
    if (n < name.size())
        while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
    // Zeroing all 32 bytes terminates the name and makes unused bytes equal for the whole-array
    // memcmp in operator==.
    std::memset(face_name, 0, kFaceSize);
    std::memcpy(face_name, name.data(), n);
}

bool LogFont::operator==(const LogFont& o) const {
    return height == o.height && width == o.width && escapement == o.escapement &&
           orientation == o.orientation && weight == o.weight && italic == o.italic &&
           underline == o.underline && strike_out == o.strike_out && char_set == o.char_set &&
           out_precision == o.out_precision && clip_precision == o.clip_precision && quality == o.quality &&
           pitch_and_family == o.pitch_and_family && std::memcmp(face_name, o.face_name, kFaceSize) == 0;
}

LogFont DefaultLogFont() {
    LogFont font;
    font.height = -11;
    font.SetFaceName("MS Sans Serif");
    return font;
}

}  // namespace skenvara

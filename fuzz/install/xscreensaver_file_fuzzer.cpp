// Feeds arbitrary bytes to the ~/.xscreensaver editor as the user's file. A refused file stays as it was;
// an accepted one gets our entry once, and removing it gives the input back byte for byte (an input that
// held our entry already loses it and keeps no second one).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "make/install/xscreensaver_file.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace skenvara;
    const std::string path = "/home/o'neil x/.local/share/skenvara/savers/Fuzz.scr";
    const std::string input(reinterpret_cast<const char*>(data), size);

    std::string text = input, error;
    XscreensaverUndo undo;
    int index = -1;
    if (!AddXscreensaverProgram(text, true, "Fuzz", path, &undo, &index, &error)) {
        Check(text == input && !error.empty());
        return 0;
    }
    Check(index >= 0);
    std::string again = text;
    Check(AddXscreensaverProgram(again, true, "Fuzz", path, nullptr, nullptr, &error) && again == text);

    const auto record = DecodeXscreensaverUndo(EncodeXscreensaverUndo(undo));
    Check(record.has_value());
    bool found = false;
    Check(RemoveXscreensaverProgram(text, path, &*record, &found, &error) && found);
    if (undo.line_added) {
        Check(text == input);
    } else {
        Check(RemoveXscreensaverProgram(text, path, nullptr, &found, &error) && !found);
    }
    return 0;
}

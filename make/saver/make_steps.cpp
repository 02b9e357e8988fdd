#include "make/saver/make_steps.h"

namespace skenvara {

InternetMakeSettings InternetSettingsOf(const MakeSettings& s) {
    InternetMakeSettings ws;
    ws.url = s.url;
    ws.local_folder = s.local_folder;
    ws.scr_file_name = s.file_name + ".scr";
    ws.rename_output = s.rename;
    ws.version_400 = s.v4_mode;
    ws.interval_type = s.interval_type;
    ws.interval_value = s.interval;
    return ws;
}

}  // namespace skenvara

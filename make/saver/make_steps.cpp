/*
 * Turns a Make run's record into the Internet files' settings and runs that step, writing its
 * script name back into the record and its upload list to the caller.
 */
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

bool MakeInternetFiles(const CCommandList& commands, MakeProgress* progress, MakeSettings& s,
                       std::vector<std::string>* upload_list) {
    // A make that is already cancelled stops before writing anything and returns false, as a
    // failure does.
    if (progress && progress->cancelled()) return false;
    InternetFilesMaker web;
    if (!web.GenerateInternetFiles(commands, InternetSettingsOf(s))) return false;
    s.script_name = web.script_name();
    if (upload_list) *upload_list = web.upload_list();
    if (progress) progress->Step();
    return true;
}

}  // namespace skenvara

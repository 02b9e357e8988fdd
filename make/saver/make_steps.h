#pragma once
// The make steps after the screen saver file, and what they take from a Make run's record.
#include <string>
#include <vector>

#include "make/internet_files.h"
#include "make/saver/scr_maker.h"

namespace skenvara {

// The Internet files' settings of the run: its URL, folder, screen saver file name, renaming, format and
// update interval.
InternetMakeSettings InternetSettingsOf(const MakeSettings& settings);

// Writes the Internet files of `commands`, sets the record's script name, lists the files to upload and
// steps `progress` (may be null); false after the failure was reported.
bool MakeInternetFiles(const CCommandList& commands, MakeProgress* progress, MakeSettings& settings,
                       std::vector<std::string>* upload_list);

}  // namespace skenvara

#pragma once
// What the make steps after the screen saver file take from a Make run's record.
#include "make/internet_files.h"
#include "make/saver/scr_maker.h"

namespace skenvara {

// The Internet files' settings of the run: its URL, folder, screen saver file name, renaming, format and
// update interval.
InternetMakeSettings InternetSettingsOf(const MakeSettings& settings);

}  // namespace skenvara

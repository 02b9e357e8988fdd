#pragma once
// Choosing one file to open in the builder's file dialog, without picture preview, starting in a folder
// that the settings remember.
#include <QString>

#include "builder/profile/setting_keys.h"

class QWidget;

namespace skenvara {
class BuilderSettings;
}

namespace skenvara {

// The folder kept as `setting` in `settings`, or the user's documents folder.
QString SettingsFolder(BuilderSettings& settings, const TextSetting& setting);

// The chosen file's path; empty when the user cancels. `title_id` and `filter_id` are builder strings,
// the filter's entries separated by ";;".
QString ChooseFileToOpen(QWidget* parent, int title_id, int filter_id, const QString& folder);

}  // namespace skenvara

/*
 * Opens the builder's file dialog for choosing one file and returns its path.
 */
#include "builder/dialogs/common/open_file_choice.h"

#include "builder/controls/builder_string.h"
#include "builder/controls/file_dialog_ex.h"
#include "builder/profile/builder_services.h"
#include "resources/string_ids.h"

namespace skenvara {

QString SettingsFolder(BuilderSettings& settings, const TextSetting& setting) {
    return settings.Folder(setting);
}

QString ChooseFileToOpen(QWidget* parent, int title_id, int filter_id, const QString& folder) {
    CFileDialogEx dialog(false, true, parent);
    dialog.setWindowTitle(BuilderString(title_id));
    // One builder string carries all the filters and is split at ";;" into the dialog's separate
    // name filters.
    dialog.setNameFilters(BuilderString(filter_id).split(QStringLiteral(";;")));
    dialog.setDirectory(folder);
    // A cancel or an empty selection yields an empty QString; otherwise the result is the first
    // selected path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

}  // namespace skenvara

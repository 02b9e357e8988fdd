/*
 * Runs the builder's project open and save dialog. It starts in the remembered document folder, or
 * the user's Documents folder, and offers the project filter taken from the document template
 * string plus an all-files filter. After a choice it stores the chosen file's folder as the next
 * start folder. services.run_file_dialog, when set, runs the dialog in place of exec.
 */
#include "builder/frame/doc_manager.h"

#include <QFileDialog>
#include <QFileInfo>

#include "builder/controls/builder_string.h"
#include "builder/controls/file_dialog_ex.h"
#include "builder/profile/builder_services.h"
#include "platform/util/special_folders.h"
#include "resources/string_ids.h"

namespace skenvara {
namespace {

// The project filter of the document template: "Scene (*.vdq)" and ".vdq" (string kDocumentTemplate).
struct TemplateFilter {
    QString name;
    QString extension;
};

TemplateFilter ProjectFilter() {
    // The template is split on newlines; fields 3 and 4 replace the defaults only when both exist,
    // the name is non-empty and the extension starts with a dot.
    const QStringList parts = BuilderString(strings::builder::kDocumentTemplate).split('\n');
    TemplateFilter filter{QStringLiteral("Scene (*.vdq)"), QStringLiteral(".vdq")};
    if (parts.size() > 4 && !parts[3].isEmpty() && parts[4].startsWith('.')) {
        filter.name = parts[3];
        filter.extension = parts[4];
    }
    return filter;
}

}  // namespace

QString CDocManagerEx::StartFolder(BuilderSettings& settings) {
    QString folder = settings.Get(setting::kDocPath);
    if (folder.isEmpty()) folder = QString::fromStdString(GetSpecialFolderPath(SpecialFolder::Documents));
    return folder;
}

QString CDocManagerEx::DoPromptFileName(BuilderServices& services, QWidget* parent, const QString& proposed,
                                        const QString& title, bool open) {
    CFileDialogEx dialog(false, open, parent);
    dialog.setWindowTitle(title);
    dialog.setDirectory(StartFolder(services.settings()));
    const TemplateFilter filter = ProjectFilter();
    // The pattern the filter name shows is the one it applies: "*" and the extension.
    const QString project = QStringLiteral("%1 (*%2)").arg(filter.name.section(" (", 0, 0), filter.extension);
    // "All Files (*.*)" reads as written; on Linux "*.*" would hide names without a dot, so it applies "*".
    const QString all_shown = BuilderString(strings::builder::kAllFilesFilter);
    const QString all = QString(all_shown).replace(QLatin1String("*.*"), QLatin1String("*"));
    dialog.SetNameFilters({project, all}, {QString(), all_shown});
    dialog.selectNameFilter(project);
    // The suffix is the extension without its dot, for example vdq.
    dialog.setDefaultSuffix(filter.extension.mid(1));
    // Saving proposes only the base name, so the dialog stays in the start folder; /x/a.b.vdq
    // proposes a.b.
    if (!open && !proposed.isEmpty()) dialog.selectFile(QFileInfo(proposed).completeBaseName());
    const bool accepted =
        services.run_file_dialog ? services.run_file_dialog(dialog) : dialog.exec() == QDialog::Accepted;
    if (!accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    // An accepted dialog with no path, or an empty one, counts as no choice and leaves the setting
    // unchanged.
    if (chosen.isEmpty() || chosen.front().isEmpty()) return {};
    const QString path = chosen.front();
    // The folder is stored with a trailing slash and becomes the next StartFolder result.
    services.settings().Set(setting::kDocPath, QFileInfo(path).absolutePath() + '/');
    return path;
}

}  // namespace skenvara

#pragma once
// What the builder's windows and dialogs reach outside themselves: the settings, the message boxes and
// choosers that tests answer, the hand-overs to other programs, and the parts that only the program has
// (the media previewer, the page loader, the password keepers). The program's application object owns
// one and passes it down to what needs it: the frame, the command editor, the wizard and every dialog
// they open take it in their constructors. A test makes its own and passes it the same way.
//
// No process-wide pointer reaches it: none of the Parts' interfaces that the builder implements leaves
// it out of reach (the engine's editor and notifier are objects that hold it, and the Part-named free
// functions the builder calls take no services). Think hard before adding to it: a member belongs here
// only when a window cannot be given it by its owner.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "builder/profile/builder_settings.h"
#include "engine/base/notifier.h"
#include "platform/canvas/colour.h"

class QFileDialog;
class QWidget;

namespace skenvara {

class BuilderServices;
class CImageText;
class CMedia;
class CShowHtml;
class FtpPasswordKeeper;
class MakePasswordKeeper;
class SoundOutput;
struct FontChoice;
enum class Snapshot;

using MessageBoxHandler = std::function<int(const QString& text, MessageIcon icon, MessageButtons buttons)>;
using ExternalOpener = std::function<bool(const QString& url)>;
using ColourChooser = std::function<std::optional<ColorRef>(ColorRef initial, QWidget* parent)>;
using FontChooser = std::function<std::optional<FontChoice>(const FontChoice& initial, QWidget* parent)>;
using SnapshotTaker = std::function<bool(Snapshot kind, const CImageText& item, const std::string& path)>;
using FileDialogRunner = std::function<bool(QFileDialog& dialog)>;
using WizardFilesChooser = std::function<QStringList(QWidget* parent, int title_id, int filter_id,
                                                     const QString& folder, bool preview)>;
using WizardFolderChooser =
    std::function<QString(QWidget* parent, const QString& title, const QString& start)>;
using MediaPreviewer = bool (*)(BuilderServices& services, const CMedia& media, QWidget* parent);
using HtmlFileLoader = bool (*)(CShowHtml& page, const std::string& path);

class BuilderServices {
public:
    // The settings of this version under `config_root`.
    explicit BuilderServices(QString config_root);
    BuilderServices(const BuilderServices&) = delete;
    BuilderServices& operator=(const BuilderServices&) = delete;

    BuilderSettings& settings() { return settings_; }

    // Answers in place of the real window or program; empty for the real one.
    MessageBoxHandler message_box;
    std::function<void()> beep;
    ExternalOpener open_externally;
    ColourChooser choose_colour;
    FontChooser choose_font;
    SnapshotTaker take_snapshot;
    FileDialogRunner run_file_dialog;  // the document manager's Open and Save As
    WizardFilesChooser choose_wizard_files;
    WizardFolderChooser choose_wizard_folder;

    // The parts the program has (not owned); null where it has none, and the dialogs say so or do without.
    SoundOutput* dialog_sound_output = nullptr;  // null: the process's output
    MediaPreviewer preview_media = nullptr;
    HtmlFileLoader load_html_file = nullptr;
    MakePasswordKeeper* make_password_keeper = nullptr;
    std::shared_ptr<FtpPasswordKeeper> ftp_password_keeper;  // null: nothing is kept

private:
    BuilderSettings settings_;
};

}  // namespace skenvara

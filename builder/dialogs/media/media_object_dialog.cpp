/*
 * Edits a private copy of a Media command: the constructor copies the command into media_, lays
 * out the icon, the read-only name, the Set, Play and Stop buttons and the URL row, and connects
 * the buttons. Set media picks a file, remembers its folder in the settings and passes it to
 * LoadMediaFile, which replaces the bytes, name, URL and kind only when the load succeeds. Play
 * goes through the tester, and Stop runs before the file dialog, before a load, on Cancel and on
 * Commit. Commit checks the URL against the file name before storing it.
 */
#include "builder/dialogs/media/media_object_dialog.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include "builder/controls/builder_string.h"
#include "builder/dialogs/common/dialog_support.h"
#include "builder/dialogs/common/open_file_choice.h"
#include "builder/profile/builder_services.h"
#include "platform/string_table.h"
#include "platform/util/text_util.h"
#include "resources/string_ids.h"

namespace skenvara {
namespace {}  // namespace

CMediaObjectDlg::CMediaObjectDlg(BuilderServices& services, const CMedia& media, QWidget* parent)
    : CommandDialog(media, parent),
      services_(services),
      icon_(new QLabel(this)),
      name_(new QLineEdit(this)),
      set_media_(new QPushButton(tr("Set m&edia/flash"), this)),
      play_(new QPushButton(tr("&Play"), this)),
      stop_(new QPushButton(tr("&Stop"), this)),
      url_label_(new QLabel(tr("Absolute media file URL (optional):"), this)),
      url_scheme_(new QLabel(QStringLiteral("http://"), this)),
      url_(new QLineEdit(this)),
      tester_(services) {
    media_.CopyFrom(media);
    const int icon_size = style()->pixelMetric(QStyle::PM_LargeIconSize);
    icon_->setPixmap(style()->standardIcon(QStyle::SP_MediaVolume).pixmap(icon_size));
    // The filter lets eventFilter turn a double click on the icon into Play.
    icon_->installEventFilter(this);
    name_->setReadOnly(true);
    url_label_->setBuddy(url_);

    auto* grid = new QGridLayout;
    auto* name_label = new QLabel(tr("Media/Flash Name"), this);
    name_label->setBuddy(name_);
    grid->addWidget(icon_, 0, 0, 2, 1);
    grid->addWidget(name_label, 0, 1, 1, 3);
    grid->addWidget(name_, 1, 1, 1, 3);
    grid->addWidget(set_media_, 2, 1);
    grid->addWidget(play_, 2, 2);
    grid->addWidget(stop_, 2, 3);
    grid->addWidget(url_label_, 3, 0, 1, 4);
    grid->addWidget(url_scheme_, 4, 0);
    grid->addWidget(url_, 4, 1, 1, 3);
    content()->addLayout(grid);
    AddCommentButton(&media_.label);

    // Nothing plays yet; Play enables Stop only when the tester reports that a play started.
    stop_->setEnabled(false);
    FillControls();
    // The URL row is usable only once there are media bytes; an empty command starts with it
    // greyed, and LoadMediaFile enables it after any attempt, whether or not it succeeds.
    SetUrlEnabled(!media_.data.empty());
    SetCaption(media_.label.text);

    connect(set_media_, &QPushButton::clicked, this, &CMediaObjectDlg::SetMedia);
    connect(play_, &QPushButton::clicked, this, &CMediaObjectDlg::Play);
    connect(stop_, &QPushButton::clicked, this, &CMediaObjectDlg::Stop);
}

void CMediaObjectDlg::FillControls() {
    name_->setText(ToQString(media_.display_name));
    url_->setText(ToQString(media_.url));
}

void CMediaObjectDlg::SetUrlEnabled(bool on) {
    url_label_->setEnabled(on);
    url_scheme_->setEnabled(on);
    url_->setEnabled(on);
}

void CMediaObjectDlg::Stop() {
    tester_.StopAll();
    stop_->setEnabled(false);
}

void CMediaObjectDlg::SetMedia() {
    // The song under test goes, with its file, before the file dialog opens.
    Stop();
    const QString path =
        ChooseFileToOpen(this, strings::builder::kNewMediaTitle, strings::builder::kMediaFileFilter,
                         SettingsFolder(services_.settings(), setting::kMediaPath));
    // An empty path means the file dialog was cancelled; the folder setting and the media stay
    // unchanged.
    if (path.isEmpty()) return;
    services_.settings().Set(setting::kMediaPath, QFileInfo(path).absolutePath());
    LoadMediaFile(path);
}

void CMediaObjectDlg::LoadMediaFile(const QString& path) {
    Stop();
    // The typed URL is saved first because FillControls refills the field from media_.url, so a
    // failed load does not lose what the user typed.
    media_.url = url_->text().toStdString();
    // Loaded into a fresh object: a file that cannot be read or decoded leaves the media as it was.
    CMedia loaded;
    if (loaded.LoadFile(path.toStdString(), true)) {
        media_.data = std::move(loaded.data);
        media_.display_name = std::move(loaded.display_name);
        media_.url = std::move(loaded.url);
        media_.kind = loaded.kind;
        // Only a successful load moves the process's current directory to the file's folder.
        QDir::setCurrent(QFileInfo(path).absolutePath());
        FillControls();
        RestoreDefaultButton(set_media_, ok_button());
    } else {
        FillControls();
    }
    SetUrlEnabled(true);
}

void CMediaObjectDlg::Play() {
    // For video and Flash the tester shows the preview and returns false, so Stop stays disabled;
    // it is enabled only for sounds that started.
    if (tester_.Play(media_, this)) stop_->setEnabled(true);
}

bool CMediaObjectDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == icon_ && event->type() == QEvent::MouseButtonDblClick) {
        Play();
        // Returning true consumes the double click, so the label gets no further handling of it.
        return true;
    }
    return CommandDialog::eventFilter(watched, event);
}

void CMediaObjectDlg::reject() {
    Stop();
    CommandDialog::reject();
}

bool CMediaObjectDlg::Commit() {
    const std::string url = url_->text().toStdString();
    Stop();
    // An empty URL is accepted as it is; a non-empty one must name the same file as display_name,
    // otherwise the field is flagged and the dialog stays open.
    if (!url.empty() && !UrlFileNameEquals(url, media_.display_name)) {
        ReportFieldError(url_, LoadString(strings::builder::kObjectUrlMismatch));
        return false;
    }
    media_.url = url;
    return true;
}

}  // namespace skenvara

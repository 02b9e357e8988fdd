/*
 * Keeps the list widget and settings_.MediaObjects in step, row n naming MediaObjects[n], with one
 * line selectable at a time. current_ is the object whose name and address are shown, -1 for none,
 * and StoreUrl writes the box into it before the selection or the list changes. tester_ plays the
 * selected media; Stop is enabled only after a play starts, and adding, loading, removing, leaving
 * and destroying the page each stop the sound first. Files arrive through loader_ in
 * RunWizardLoad, with the list's signals blocked while rows change.
 */
#include "builder/wizard/pages/wizard_step2b_dlg.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "builder/controls/builder_string.h"
#include "builder/controls/frame_prompts.h"
#include "builder/dialogs/common/open_file_choice.h"
#include "builder/dialogs/media/media_hosts.h"
#include "builder/profile/builder_services.h"
#include "builder/wizard/pages/loading_dlg.h"
#include "engine/media/acm_converter.h"
#include "engine/media/mp3_stream.h"
#include "resources/string_ids.h"

namespace skenvara {
namespace {

namespace ids = strings::builder;

}  // namespace

CWizardStep2BDlg::CWizardStep2BDlg(BuilderServices& services, WizardMakeSettings& settings, QWidget* parent)
    : WizardStepDialog(services, BuilderString(ids::kWizardStep2BCaption),
                       QStringLiteral("wizard_step2b.html"), parent),
      settings_(settings),
      list_(WithControlId(new QListWidget(this), 1219)),
      name_(WithControlId(new QLineEdit(this), 1140)),
      add_(WithControlId(new QPushButton(BuilderString(ids::kWizardAddMedia), this), 1209)),
      remove_(WithControlId(new QPushButton(BuilderString(ids::kWizardRemoveMedia), this), 1211)),
      play_(WithControlId(new QPushButton(BuilderString(ids::kWizardPlay), this), 1141)),
      stop_(WithControlId(new QPushButton(BuilderString(ids::kWizardStop), this), 1337)),
      url_label_(new QLabel(BuilderString(ids::kWizardMediaUrlLabel), this)),
      url_scheme_(new QLabel(QStringLiteral("http://"), this)),
      url_(WithControlId(new QLineEdit(this), 1018)),
      tester_(services) {
    // With single selection selectedItems holds at most one line, which SelectionChanged, Play and
    // Remove take as the row.
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    name_->setReadOnly(true);
    url_label_->setBuddy(url_);
    // Nothing plays yet, so Stop starts disabled.
    stop_->setEnabled(false);

    auto* grid = new QGridLayout;
    grid->addWidget(list_, 0, 0, 5, 1);
    auto* name_label = new QLabel(BuilderString(ids::kWizardMediaNameLabel), this);
    name_label->setBuddy(name_);
    grid->addWidget(name_label, 0, 1, 1, 2);
    grid->addWidget(name_, 1, 1, 1, 2);
    grid->addWidget(add_, 2, 1);
    grid->addWidget(remove_, 2, 2);
    grid->addWidget(play_, 3, 1);
    grid->addWidget(stop_, 3, 2);
    grid->addWidget(url_label_, 5, 0, 1, 3);
    auto* url_row = new QHBoxLayout;
    url_row->addWidget(url_scheme_);
    url_row->addWidget(url_, 1);
    grid->addLayout(url_row, 6, 0, 1, 3);
    content()->addLayout(grid);

    for (const auto& media : settings_.MediaObjects)
        list_->addItem(QString::fromStdString(media->display_name));
    if (list_->count() > 0) {
        // The first object starts current with its address in the box.
        const QSignalBlocker quiet(list_);
        list_->setCurrentRow(0);
        current_ = 0;
        url_->setText(QString::fromStdString(settings_.MediaObjects[0]->url));
    }
    SetListEnabled(list_->count() > 0);
    ShowCurrent();

    WatchUrl(url_, [this]() -> const std::string* {
        // Null when no object is current; with single selection there is no several-lines case.
        return current_ >= 0 ? &settings_.MediaObjects[size_t(current_)]->display_name : nullptr;
    });
    connect(list_, &QListWidget::itemSelectionChanged, this, &CWizardStep2BDlg::SelectionChanged);
    connect(add_, &QPushButton::clicked, this, &CWizardStep2BDlg::AddMedia);
    connect(remove_, &QPushButton::clicked, this, &CWizardStep2BDlg::Remove);
    connect(play_, &QPushButton::clicked, this, &CWizardStep2BDlg::Play);
    connect(stop_, &QPushButton::clicked, this, &CWizardStep2BDlg::Stop);
}

// The sounds end before the page does, whichever way it closes.
CWizardStep2BDlg::~CWizardStep2BDlg() {
    tester_.StopAll();
}

void CWizardStep2BDlg::SetListEnabled(bool on) {
    // Add and Play are never switched here; Play answers an empty selection with a message.
    for (QWidget* w : std::initializer_list<QWidget*>{remove_, url_label_, url_scheme_, url_})
        w->setEnabled(on);
}

void CWizardStep2BDlg::StoreUrl() {
    if (current_ >= 0) settings_.MediaObjects[size_t(current_)]->url = url_->text().toStdString();
}

void CWizardStep2BDlg::ShowCurrent() {
    name_->setText(current_ >= 0
                       ? QString::fromStdString(settings_.MediaObjects[size_t(current_)]->display_name)
                       : QString());
}

void CWizardStep2BDlg::SelectionChanged() {
    StoreUrl();
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    // An empty selection keeps current_, so the box still belongs to the same object and keeps its
    // text.
    if (selected.isEmpty()) return;
    current_ = list_->row(selected.front());
    url_->setText(QString::fromStdString(settings_.MediaObjects[size_t(current_)]->url));
    ShowCurrent();
}

void CWizardStep2BDlg::Stop() {
    tester_.StopAll();
    stop_->setEnabled(false);
}

void CWizardStep2BDlg::Play() {
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty()) {
        FrameMessageBox(services(), this, BuilderString(ids::kWizardSelectToPlay), MessageIcon::Exclamation,
                        MessageButtons::Ok);
        return;
    }
    // Stops any earlier sound so one test plays at a time; Stop is enabled only when tester_.Play
    // reports success.
    Stop();
    if (tester_.Play(*settings_.MediaObjects[size_t(list_->row(selected.front()))], this))
        stop_->setEnabled(true);
}

void CWizardStep2BDlg::AddMedia() {
    // The box is stored first, as LoadFiles moves current_ without storing it.
    StoreUrl();
    Stop();
    const QStringList paths =
        ChooseWizardFiles(services(), this, ids::kNewMediaTitle, ids::kMediaFileFilter,
                          SettingsFolder(services().settings(), setting::kMediaPath), false);
    if (paths.isEmpty()) return;
    services().settings().Set(setting::kMediaPath, QFileInfo(paths.front()).absolutePath());
    LoadFiles(paths);
}

void CWizardStep2BDlg::LoadFiles(const QStringList& paths) {
    Stop();
    std::vector<std::string> files;
    for (const QString& p : paths) files.push_back(p.toStdString());
    int skipped = 0;
    bool busy = false;
    // The list is hidden while rows arrive and shown again once the load ends.
    list_->hide();
    {
        const QSignalBlocker quiet(list_);
        // The loader gets a device-busy query on the dialog's sound output before the load starts.
        loader_.SetDeviceBusyQuery(
            [output = DialogSoundOutput(services())] { return IsSoundDeviceBusy(output); });
        RunWizardLoad(this, loader_, std::move(files), WizardLoadJob::Media, [&](WizardLoadedFile file) {
            // busy notes whether any file came back with the device busy, and picks the message
            // below.
            busy = busy || file.device_busy;
            if (!file.media) {
                // Files that gave no media are only counted.
                ++skipped;
                return;
            }
            // With the device busy an MP3 cannot be tested: once a file was skipped, the rest go too.
            if (file.media->kind == kMediaMp3 && file.device_busy && skipped > 0) return;
            settings_.MediaObjects.push_back(std::move(file.media));
            list_->addItem(QString::fromStdString(file.path));
        });
        url_->clear();
        // The last row becomes current with an empty box; the list is still blocked, so no handler
        // runs.
        current_ = list_->count() - 1;
        if (current_ >= 0) list_->setCurrentRow(current_);
    }
    list_->show();
    SetListEnabled(current_ >= 0);
    ShowCurrent();
    if (skipped == 0) return;
    QString text;
    // With the MP3 codec installed the count replaces %d in the busy or corrupt message, so 3
    // skipped files show 3 there; without it the codec-missing message is shown with no count.
    if (IsMp3CodecInstalled()) {
        text = BuilderString(busy ? ids::kMp3FilesSkippedDeviceBusy : ids::kMp3FilesSkippedCorrupt)
                   .replace(QStringLiteral("%d"), QString::number(skipped));
    } else {
        text = BuilderString(ids::kMp3CodecMissing);
    }
    FrameMessageBox(services(), this, text, MessageIcon::Exclamation, MessageButtons::Ok);
}

void CWizardStep2BDlg::Remove() {
    // Removes the single selected row and the object at the same index.
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty()) {
        FrameMessageBox(services(), this, BuilderString(ids::kWizardSelectToRemove), MessageIcon::Exclamation,
                        MessageButtons::Ok);
        return;
    }
    // The test play may still read the bytes that are about to go.
    Stop();
    const int row = list_->row(selected.front());
    {
        const QSignalBlocker quiet(list_);
        // The row is taken from the list and its object erased at the same index, then the last
        // row becomes current with its stored address.
        delete list_->takeItem(row);
        settings_.MediaObjects.erase(settings_.MediaObjects.begin() + row);
        current_ = list_->count() - 1;
        if (current_ >= 0) {
            list_->setCurrentRow(current_);
            url_->setText(QString::fromStdString(settings_.MediaObjects[size_t(current_)]->url));
        } else {
            url_->clear();
        }
    }
    SetListEnabled(current_ >= 0);
    ShowCurrent();
}

bool CWizardStep2BDlg::BeforeNext() {
    // Any test play ends first; a refused address keeps the page open with nothing stored.
    Stop();
    if (!CheckUrl()) return false;
    StoreUrl();
    return true;
}

}  // namespace skenvara

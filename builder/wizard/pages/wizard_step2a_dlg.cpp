/*
 * Keeps the list widget and settings_.ImageObjects in step, row n naming ImageObjects[n], and lets
 * the user add files or a folder's images, remove selected rows, and give one image a web address.
 * current_ is the object shown in the name box and preview, -1 for none; several_ marks a
 * multi-line selection, and with it the address box belongs to no object. StoreUrl must write the
 * box into its object before current_ or the list changes, and the list's signals are blocked
 * while rows change so SelectionChanged cannot store into a moved index.
 */
#include "builder/wizard/pages/wizard_step2a_dlg.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "builder/controls/builder_string.h"
#include "builder/controls/frame_prompts.h"
#include "builder/controls/image_preview_ctrl.h"
#include "builder/dialogs/common/dialog_support.h"
#include "builder/dialogs/common/open_file_choice.h"
#include "builder/profile/builder_services.h"
#include "builder/wizard/pages/folder_limit_dlg.h"
#include "builder/wizard/pages/loading_dlg.h"
#include "resources/string_ids.h"

namespace skenvara {
namespace {

namespace ids = strings::builder;

// A failed load names at most this many files; the rest are counted.
constexpr int kNamedFailures = 20;

}  // namespace

CWizardStep2ADlg::CWizardStep2ADlg(BuilderServices& services, WizardMakeSettings& settings, QWidget* parent)
    : WizardStepDialog(services, BuilderString(ids::kWizardStep2ACaption),
                       QStringLiteral("wizard_step2a.html"), parent),
      settings_(settings),
      list_(WithControlId(new QListWidget(this), 1215)),
      name_(WithControlId(new QLineEdit(this), 1081)),
      preview_(WithControlId(new CImagePreviewCtrl(this), 1099)),
      caption_(WithControlId(new QLabel(this), 1170)),
      add_(WithControlId(new QPushButton(BuilderString(ids::kWizardAddNewImage), this), 1209)),
      add_folder_(WithControlId(new QPushButton(BuilderString(ids::kWizardAddFolder), this), 1314)),
      remove_(WithControlId(new QPushButton(BuilderString(ids::kWizardRemoveImage), this), 1211)),
      remove_all_(WithControlId(new QPushButton(BuilderString(ids::kWizardRemoveAll), this), 1316)),
      url_label_(new QLabel(BuilderString(ids::kWizardImageUrlLabel), this)),
      url_scheme_(new QLabel(QStringLiteral("http://"), this)),
      url_(WithControlId(new QLineEdit(this), 1016)) {
    // Several lines may be selected; several_ then detaches the address box from every object.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    name_->setReadOnly(true);
    url_label_->setBuddy(url_);
    preview_->SetCaptionLabel(caption_);

    // The list fills column 0 over rows 0 to 5; the name, preview, caption and four buttons sit in
    // columns 1 and 2, and the address label and row span all three columns below.
    auto* grid = new QGridLayout;
    grid->addWidget(list_, 0, 0, 6, 1);
    auto* name_label = new QLabel(BuilderString(ids::kWizardImageNameLabel), this);
    name_label->setBuddy(name_);
    grid->addWidget(name_label, 0, 1, 1, 2);
    grid->addWidget(name_, 1, 1, 1, 2);
    grid->addWidget(preview_, 2, 1, 1, 2);
    grid->addWidget(caption_, 3, 1, 1, 2);
    grid->addWidget(add_, 4, 1);
    grid->addWidget(add_folder_, 4, 2);
    grid->addWidget(remove_, 5, 1);
    grid->addWidget(remove_all_, 5, 2);
    grid->addWidget(url_label_, 6, 0, 1, 3);
    auto* url_row = new QHBoxLayout;
    url_row->addWidget(url_scheme_);
    url_row->addWidget(url_, 1);
    grid->addLayout(url_row, 7, 0, 1, 3);
    content()->addLayout(grid);

    for (const auto& image : settings_.ImageObjects)
        list_->addItem(QString::fromStdString(image->display_name));
    // SelectionChanged is connected only at the end, so setting row 0 here calls no handler and
    // current_ is set by hand.
    if (list_->count() > 0) {
        list_->setCurrentRow(0);
        current_ = 0;
        url_->setText(QString::fromStdString(settings_.ImageObjects[0]->url));
    }
    SetListEnabled(list_->count() > 0);
    ShowCurrent();

    // The lambda gives WatchUrl the display name of the object the box belongs to, or null when
    // none or several lines are selected.
    WatchUrl(url_, [this]() -> const std::string* {
        return current_ >= 0 && !several_ ? &settings_.ImageObjects[size_t(current_)]->display_name : nullptr;
    });
    connect(list_, &QListWidget::itemSelectionChanged, this, &CWizardStep2ADlg::SelectionChanged);
    connect(add_, &QPushButton::clicked, this, &CWizardStep2ADlg::AddNewImage);
    connect(add_folder_, &QPushButton::clicked, this, &CWizardStep2ADlg::AddFolder);
    connect(remove_, &QPushButton::clicked, this, &CWizardStep2ADlg::RemoveImage);
    connect(remove_all_, &QPushButton::clicked, this, &CWizardStep2ADlg::RemoveAll);
}

// Add and Add Folder are never switched here; only the controls that need an existing object
// follow the list.
void CWizardStep2ADlg::SetListEnabled(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{remove_, remove_all_, url_label_, url_scheme_, url_})
        w->setEnabled(on);
}

// With several lines selected the box was emptied and stands for no object, so nothing is stored.
void CWizardStep2ADlg::StoreUrl() {
    if (current_ >= 0 && !several_)
        settings_.ImageObjects[size_t(current_)]->url = url_->text().toStdString();
}

void CWizardStep2ADlg::ShowCurrent() {
    if (current_ < 0) {
        name_->clear();
        preview_->ShowNoImage();
        return;
    }
    const CImageText& image = *settings_.ImageObjects[size_t(current_)];
    name_->setText(QString::fromStdString(image.display_name));
    preview_->ShowCommand(image);
}

// The box goes into the old object before current_ moves; currentRow gives -1 once the list is
// empty.
void CWizardStep2ADlg::SelectionChanged() {
    StoreUrl();
    current_ = list_->currentRow();
    several_ = list_->selectedItems().size() > 1;
    // Selecting rows 1 and 3, for example, sets several_ and empties the box instead of showing
    // either address.
    url_->setText(current_ >= 0 && !several_
                      ? QString::fromStdString(settings_.ImageObjects[size_t(current_)]->url)
                      : QString());
    ShowCurrent();
}

// Pushes the object and its line together so a row and its index stay equal.
void CWizardStep2ADlg::Append(const QString& line, std::unique_ptr<CImageText> image) {
    settings_.ImageObjects.push_back(std::move(image));
    list_->addItem(line);
}

void CWizardStep2ADlg::LoadFiles(const QStringList& paths) {
    std::vector<std::string> files;
    for (const QString& p : paths) files.push_back(p.toStdString());
    QStringList failed;
    {
        // The list's own signals would store the address box into objects while they arrive.
        const QSignalBlocker quiet(list_);
        // Called once per file: images are appended in arrival order, and paths that gave none are
        // kept for the message.
        RunWizardLoad(this, loader_, std::move(files), WizardLoadJob::Images, [&](WizardLoadedFile file) {
            if (file.image) {
                Append(QString::fromStdString(file.path), std::move(file.image));
            } else {
                failed << QString::fromStdString(file.path);
            }
        });
        url_->clear();
        list_->clearSelection();
        // The last row becomes current with an empty box; the list is still blocked, so
        // setCurrentRow runs no handler.
        current_ = list_->count() - 1;
        several_ = false;
        if (current_ >= 0) list_->setCurrentRow(current_);
    }
    SetListEnabled(list_->count() > 0);
    ShowCurrent();
    if (failed.isEmpty()) return;
    // With 25 failures, for example, the first 20 paths are named and one more line counts the
    // other 5.
    QStringList named = failed.mid(0, kNamedFailures);
    if (failed.size() > kNamedFailures)
        named << BuilderString(ids::kWizardMoreFilesNotRead).arg(failed.size() - kNamedFailures);
    FrameMessageBox(services(), this,
                    BuilderString(ids::kWizardImagesNotRead).arg(named.join(QLatin1Char('\n'))),
                    MessageIcon::Exclamation, MessageButtons::Ok);
}

void CWizardStep2ADlg::AddNewImage() {
    // The box is stored first, as LoadFiles moves current_ without storing it; the first chosen
    // file's folder becomes the next starting folder.
    StoreUrl();
    const QStringList paths =
        ChooseWizardFiles(services(), this, ids::kNewImageTitle, ids::kImageFileFilter,
                          SettingsFolder(services().settings(), setting::kImagePath), true);
    if (paths.isEmpty()) return;
    services().settings().Set(setting::kImagePath, QFileInfo(paths.front()).absolutePath());
    LoadFiles(paths);
}

void CWizardStep2ADlg::AddFolder() {
    // Stored first for the same reason as in AddNewImage.
    StoreUrl();
    const QString folder = ChooseWizardFolder(services(), this, BuilderString(ids::kWizardChooseImageFolder),
                                              SettingsFolder(services().settings(), setting::kFolderDir));
    if (folder.isEmpty()) return;
    services().settings().Set(setting::kFolderDir, folder);
    const std::vector<std::string> found = GatherFolderImages(folder.toStdString());
    if (found.empty()) {
        FrameMessageBox(services(), this, BuilderString(ids::kWizardNoImagesInFolder),
                        MessageIcon::Exclamation, MessageButtons::Ok);
        return;
    }
    QStringList paths;
    for (const std::string& p : found) paths << QString::fromStdString(p);
    const int limit = services().settings().Get(setting::kImageLimit);
    // More images than the limit asks the user: kKeepFirst keeps the first limit paths, kLoadAll
    // keeps all, any other answer cancels. With a limit of 50 and 80 found, keep-first loads 50.
    if (paths.size() > limit) {
        CFolderLimitDlg question(limit, int(paths.size()), this);
        switch (question.exec()) {
            case CFolderLimitDlg::kKeepFirst:
                // A negative limit becomes 0, so keep-first leaves no paths and the check below
                // skips the load.
                paths = paths.mid(0, std::max(limit, 0));
                break;
            case CFolderLimitDlg::kLoadAll:
                break;
            default:
                return;
        }
    }
    if (!paths.isEmpty()) LoadFiles(paths);
}

void CWizardStep2ADlg::RemoveImage() {
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty()) {
        FrameMessageBox(services(), this, BuilderString(ids::kSelectItemToRemove), MessageIcon::Exclamation,
                        MessageButtons::Ok);
        return;
    }
    // Any answer but Yes leaves the list as it was.
    if (FrameMessageBox(services(), this, BuilderString(ids::kConfirmDeleteItems), MessageIcon::Question,
                        MessageButtons::YesNo) != IDYES)
        return;
    {
        const QSignalBlocker quiet(list_);
        // From the last line up, so that the rows still to go keep their numbers.
        for (int row = list_->count() - 1; row >= 0; --row) {
            if (!list_->item(row)->isSelected()) continue;
            delete list_->takeItem(row);
            settings_.ImageObjects.erase(settings_.ImageObjects.begin() + row);
        }
        // The last remaining row becomes current and its stored address is shown in the box.
        current_ = list_->count() - 1;
        several_ = false;
        if (current_ >= 0) {
            list_->setCurrentRow(current_);
            url_->setText(QString::fromStdString(settings_.ImageObjects[size_t(current_)]->url));
        } else {
            url_->clear();
        }
    }
    SetListEnabled(current_ >= 0);
    ShowCurrent();
}

void CWizardStep2ADlg::RemoveAll() {
    // An empty list only gets a message.
    if (list_->count() == 0) {
        FrameMessageBox(services(), this, BuilderString(ids::kSequenceListEmpty), MessageIcon::Exclamation,
                        MessageButtons::Ok);
        return;
    }
    if (FrameMessageBox(services(), this, BuilderString(ids::kConfirmRemoveAllItems), MessageIcon::Question,
                        MessageButtons::YesNo) != IDYES)
        return;
    {
        const QSignalBlocker quiet(list_);
        list_->clear();
        // The objects are cleared with the lines so no index is left without a row.
        settings_.ImageObjects.clear();
        current_ = -1;
        several_ = false;
        url_->clear();
    }
    SetListEnabled(false);
    ShowCurrent();
}

bool CWizardStep2ADlg::BeforeNext() {
    // A refused address keeps the page open with nothing stored; an accepted one goes into the
    // current object first.
    if (!CheckUrl()) return false;
    StoreUrl();
    return true;
}

}  // namespace skenvara

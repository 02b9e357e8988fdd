// The project file dialogs' start folder, filters and proposed name, and the picture preview of the
// builder's file dialog.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include "builder/controls/file_dialog_ex.h"
#include "builder/frame/doc_manager.h"
#include "builder/profile/builder_profile.h"
#include "frame_test_support.h"
#include "platform/util/special_folders.h"
#include "tests/support/builder_test_services.h"
#include "tools/scene/sample_scene.h"

namespace skenvara::test {
namespace {

class DocManagerTest : public FrameTest {
protected:
    // Drops the dialog hook before the base fixture tears down; the lambda a test installs
    // captures that test body's locals by reference, and those locals no longer exist.
    void TearDown() override {
        services().run_file_dialog = {};
        FrameTest::TearDown();
    }
};

TEST_F(DocManagerTest, StartsInDocumentsThenInTheLastChosenFolder) {
    QString start, filter;
    QStringList filters, shown, all_files_applies;
    QString answer;
    // The hook runs in place of the dialog. It records the start folder and the filters the dialog
    // was set up with. While `answer` is empty it returns false, which is a cancel; otherwise it
    // selects `answer` and returns true.
    services().run_file_dialog = ([&](QFileDialog& dialog) {
        start = dialog.directory().absolutePath();
        filters = dialog.nameFilters();
        filter = dialog.selectedNameFilter();
        // The file-type combo is looked up by object name. If it is not found, `shown` and
        // `all_files_applies` stay empty and the checks on them below fail.
        if (auto* list = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
            shown.clear();
            for (int i = 0; i < list->count(); ++i) shown << list->itemText(i);
            // Choosing "All Files (*.*)" applies "*": names without a dot stay in the list.
            list->setCurrentIndex(1);
            // `activated` is emitted by hand because setCurrentIndex emits only
            // currentIndexChanged, while the dialog reacts to a choice made by the user.
            emit list->activated(1);
            // Reads back the pattern the file model actually applies, which can differ from the
            // label shown in the combo.
            if (auto* model = dialog.findChild<QFileSystemModel*>()) all_files_applies = model->nameFilters();
            // Switches back to the scene filter, so the dialog's selected filter is the scene one
            // again when the hook reads nothing more.
            list->setCurrentIndex(0);
            emit list->activated(0);
        }
        // An empty `answer` means cancel: nothing is selected, and DoPromptFileName returns an
        // empty name.
        if (answer.isEmpty()) return false;
        dialog.selectFile(answer);
        return true;
    });
    // This first prompt cancels, yet the hook has already seen the start folder and the filters.
    EXPECT_TRUE(
        CDocManagerEx::DoPromptFileName(services(), nullptr, {}, QStringLiteral("Open"), true).isEmpty());
    // The paths are compared as QDir objects, not strings, so spelling differences such as a
    // trailing slash do not matter.
    EXPECT_EQ(QDir(start), QDir(QString::fromStdString(GetSpecialFolderPath(SpecialFolder::Documents))));
    // The dialog is given "All Files (*)" while its combo shows "All Files (*.*)", so the label
    // and the applied pattern differ on purpose.
    EXPECT_EQ(filters, (QStringList{QStringLiteral("Scene (*.vdq)"), QStringLiteral("All Files (*)")}));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Scene (*.vdq)"), QStringLiteral("All Files (*.*)")}));
    EXPECT_EQ(all_files_applies, QStringList{QStringLiteral("*")});
    EXPECT_EQ(filter, QStringLiteral("Scene (*.vdq)"));
    // Cancelling remembers nothing.
    EXPECT_TRUE(GetProfileString(settings(), "Settings", "DocPath").isEmpty());

    // Path("") is this test's scratch folder, and "Shows" is created inside it.
    QDir(Path("")).mkpath(QStringLiteral("Shows"));
    answer = Path("Shows/a.vdq");
    WriteBytes(answer, {});
    EXPECT_EQ(CDocManagerEx::DoPromptFileName(services(), nullptr, {}, QStringLiteral("Open"), true), answer);
    // An accepted Open stores the chosen file's folder, ending in a slash, under Settings/DocPath.
    EXPECT_EQ(GetProfileString(settings(), "Settings", "DocPath"), Path("Shows") + '/');
    answer.clear();
    // This Save As is cancelled; only where it starts matters.
    CDocManagerEx::DoPromptFileName(services(), nullptr, {}, QStringLiteral("Save As"), false);
    // The Save As starts in the folder remembered from the Open, not in Documents.
    EXPECT_EQ(QDir(start), QDir(Path("Shows")));
}

// At its default size the dialog's detail list shows every column's content in full.
TEST_F(DocManagerTest, FileListColumnsFitTheirContent) {
    QDir(Path("")).mkpath(QStringLiteral("Long"));
    // A long name and a six-digit size in bytes give the name and size columns their widest
    // content.
    WriteBytes(Path("Long/a rather long project name for the spring show.vdq"), std::vector<uint8_t>(123456));
    // First argument false: the dialog without the picture preview, as the preview test below
    // shows for the same arguments.
    CFileDialogEx dialog(false, true);
    dialog.setDirectory(Path("Long"));
    dialog.show();
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(list, nullptr);
    // Polls while handling events, because the file model lists the folder asynchronously.
    QTRY_VERIFY(list->model()->rowCount(list->rootIndex()) == 1);
    // One more event pass lets the header size its columns after the row has arrived.
    QApplication::processEvents();
    const QModelIndex row = list->model()->index(0, 0, list->rootIndex());
    for (int column = 0; column < list->header()->count(); ++column) {
        if (list->header()->isSectionHidden(column)) continue;
        const QString text = row.siblingAtColumn(column).data().toString();
        int needed = list->fontMetrics().horizontalAdvance(text);
        // The name column also draws the file icon, so its width must cover the icon plus the
        // text.
        if (column == 0) needed += list->iconSize().width();
        EXPECT_GE(list->header()->sectionSize(column), needed)
            << "column " << column << ": " << text.toStdString();
    }
}

TEST_F(DocManagerTest, SaveAsProposesTheFileTitleWithTheProjectExtension) {
    QString proposed, suffix;
    services().run_file_dialog = ([&](QFileDialog& dialog) {
        // The proposed name is taken from the line edit that has text; if several have text, the
        // last one found wins.
        const auto edits = dialog.findChildren<QLineEdit*>();
        for (QLineEdit* edit : edits)
            if (!edit->text().isEmpty()) proposed = edit->text();
        // The default suffix is the extension the dialog appends when the typed name has none.
        suffix = dialog.defaultSuffix();
        return false;
    });
    // The current path carries a folder and an extension; the dialog proposes only "Intro" and
    // supplies "vdq" as its default suffix.
    CDocManagerEx::DoPromptFileName(services(), nullptr, QStringLiteral("/x/Intro.vdq"),
                                    QStringLiteral("Save As"), false);
    EXPECT_EQ(proposed, QStringLiteral("Intro"));
    EXPECT_EQ(suffix, QStringLiteral("vdq"));
}

class FileDialogPreviewTest : public FrameTest {};

TEST_F(FileDialogPreviewTest, PreviewsTheSelectedPictureOnlyWhenAskedTo) {
    const QString picture = Path("p.bmp");
    const QString other = Path("q.bmp");
    WriteBytes(picture, MakeSampleBmp(50, 20));
    WriteBytes(other, MakeSampleBmp(20, 50));
    // First argument true: a dialog with the picture preview, which starts switched on.
    CFileDialogEx dialog(true, true);
    ASSERT_TRUE(dialog.HasPreview());
    EXPECT_TRUE(dialog.preview_on());

    dialog.SetPreviewOn(false);
    // OnFileNameChange is called directly, as a selection change would call it. decode_count
    // counts image decodes, so 0 proves nothing was read while the preview was off.
    dialog.OnFileNameChange(picture);
    EXPECT_EQ(dialog.decode_count(), 0);
    EXPECT_TRUE(dialog.preview_image().isNull());

    dialog.SetPreviewOn(true);
    dialog.OnFileNameChange(picture);
    EXPECT_EQ(dialog.decode_count(), 1);
    // A 50 x 20 bitmap gives a 100 x 100 preview image, so the preview box has a fixed size
    // whatever the picture's shape.
    EXPECT_EQ(dialog.preview_image().size(), QSize(100, 100));

    // After a folder change the box stays empty until the next file is picked.
    dialog.OnFolderChange();
    EXPECT_TRUE(dialog.preview_image().isNull());
    // Picking the same file again right after the folder change leaves the box empty; only a
    // different file fills it.
    dialog.OnFileNameChange(picture);
    EXPECT_TRUE(dialog.preview_image().isNull());
    dialog.OnFileNameChange(other);
    EXPECT_FALSE(dialog.preview_image().isNull());

    // A file that is no picture keeps the previous one.
    const QImage before = dialog.preview_image();
    // Just the two signature bytes and two zero bytes, which cannot be decoded as a picture.
    WriteBytes(Path("bad.bmp"), {'B', 'M', 0, 0});
    dialog.OnFileNameChange(Path("bad.bmp"));
    EXPECT_EQ(dialog.preview_image(), before);

    // Without a preview, a changed file name triggers no decode at all.
    CFileDialogEx plain(false, true);
    EXPECT_FALSE(plain.HasPreview());
    plain.OnFileNameChange(picture);
    EXPECT_EQ(plain.decode_count(), 0);
}

}  // namespace
}  // namespace skenvara::test

// The project file dialogs' start folder, filters and proposed name, and the picture preview of the
// builder's file dialog.
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>

#include "builder/controls/file_dialog_ex.h"
#include "builder/frame/doc_manager.h"
#include "builder/profile/builder_profile.h"
#include "frame_test_support.h"
#include "platform/util/special_folders.h"
#include "tools/scene/sample_scene.h"

namespace skenvara::test {
namespace {

class DocManagerTest : public FrameTest {
protected:
    // Resets the dialog runner after each test. Otherwise a later test would call a lambda that
    // refers to the locals of a test that has already ended.
    void TearDown() override {
        CDocManagerEx::SetDialogRunnerForTesting({});
        FrameTest::TearDown();
    }
};

TEST_F(DocManagerTest, StartsInDocumentsThenInTheLastChosenFolder) {
    QString start, filter;
    QStringList filters;
    QString answer;
    // Captures the dialog's start folder and filters. It returns false, as a cancel, while answer
    // is empty, and otherwise selects answer and accepts.
    CDocManagerEx::SetDialogRunnerForTesting([&](QFileDialog& dialog) {
        start = dialog.directory().absolutePath();
        filters = dialog.nameFilters();
        filter = dialog.selectedNameFilter();
        if (answer.isEmpty()) return false;
        dialog.selectFile(answer);
        return true;
    });
    // Open with no current name, cancelled, returns an empty name.
    EXPECT_TRUE(CDocManagerEx::DoPromptFileName(nullptr, {}, QStringLiteral("Open"), true).isEmpty());
    EXPECT_EQ(QDir(start), QDir(QString::fromStdString(GetSpecialFolderPath(SpecialFolder::Documents))));
    EXPECT_EQ(filters, (QStringList{QStringLiteral("Scene (*.vdq)"), QStringLiteral("All Files (*)")}));
    EXPECT_EQ(filter, QStringLiteral("Scene (*.vdq)"));
    // Cancelling remembers nothing.
    EXPECT_TRUE(GetProfileString("Settings", "DocPath").isEmpty());

    // An empty file is created so that Open can select an existing file inside the new folder.
    QDir(Path("")).mkpath(QStringLiteral("Shows"));
    answer = Path("Shows/a.vdq");
    WriteBytes(answer, {});
    EXPECT_EQ(CDocManagerEx::DoPromptFileName(nullptr, {}, QStringLiteral("Open"), true), answer);
    // The chosen file's folder is stored with a trailing slash.
    EXPECT_EQ(GetProfileString("Settings", "DocPath"), Path("Shows") + '/');
    answer.clear();
    CDocManagerEx::DoPromptFileName(nullptr, {}, QStringLiteral("Save As"), false);
    // The cancelled Save As started in the remembered folder, not in Documents.
    EXPECT_EQ(QDir(start), QDir(Path("Shows")));
}

TEST_F(DocManagerTest, SaveAsProposesTheFileTitleWithTheProjectExtension) {
    QString proposed, suffix;
    CDocManagerEx::SetDialogRunnerForTesting([&](QFileDialog& dialog) {
        const auto edits = dialog.findChildren<QLineEdit*>();
        // The proposed name is read from whichever line edit holds text. If several do, the last
        // one found wins.
        for (QLineEdit* edit : edits)
            if (!edit->text().isEmpty()) proposed = edit->text();
        suffix = dialog.defaultSuffix();
        return false;
    });
    // From "/x/Intro.vdq" the dialog proposes "Intro" without the extension, and the default
    // suffix "vdq" adds it back.
    CDocManagerEx::DoPromptFileName(nullptr, QStringLiteral("/x/Intro.vdq"), QStringLiteral("Save As"),
                                    false);
    EXPECT_EQ(proposed, QStringLiteral("Intro"));
    EXPECT_EQ(suffix, QStringLiteral("vdq"));
}

class FileDialogPreviewTest : public FrameTest {};

TEST_F(FileDialogPreviewTest, PreviewsTheSelectedPictureOnlyWhenAskedTo) {
    const QString picture = Path("p.bmp");
    const QString other = Path("q.bmp");
    WriteBytes(picture, MakeSampleBmp(50, 20));
    WriteBytes(other, MakeSampleBmp(20, 50));
    // This dialog has a preview, and the preview starts switched on. The plain dialog below
    // differs only in its first argument and has none.
    CFileDialogEx dialog(true, true);
    ASSERT_TRUE(dialog.HasPreview());
    EXPECT_TRUE(dialog.preview_on());

    dialog.SetPreviewOn(false);
    // With the preview off, the file is not decoded at all.
    dialog.OnFileNameChange(picture);
    EXPECT_EQ(dialog.decode_count(), 0);
    EXPECT_TRUE(dialog.preview_image().isNull());

    dialog.SetPreviewOn(true);
    dialog.OnFileNameChange(picture);
    EXPECT_EQ(dialog.decode_count(), 1);
    // The 50 by 20 picture is shown in a 100 by 100 preview image.
    EXPECT_EQ(dialog.preview_image().size(), QSize(100, 100));

    // After a folder change the box stays empty until the next file is picked.
    dialog.OnFolderChange();
    EXPECT_TRUE(dialog.preview_image().isNull());
    dialog.OnFileNameChange(picture);
    // The same file picked again stays empty, and only a different file decodes.
    EXPECT_TRUE(dialog.preview_image().isNull());
    dialog.OnFileNameChange(other);
    EXPECT_FALSE(dialog.preview_image().isNull());

    // A file that is no picture keeps the previous one.
    const QImage before = dialog.preview_image();
    // "BM" followed by two zero bytes is far too short to decode as a bitmap.
    WriteBytes(Path("bad.bmp"), {'B', 'M', 0, 0});
    dialog.OnFileNameChange(Path("bad.bmp"));
    EXPECT_EQ(dialog.preview_image(), before);

    CFileDialogEx plain(false, true);
    EXPECT_FALSE(plain.HasPreview());
    // A dialog without a preview never decodes, whatever file is picked.
    plain.OnFileNameChange(picture);
    EXPECT_EQ(plain.decode_count(), 0);
}

}  // namespace
}  // namespace skenvara::test

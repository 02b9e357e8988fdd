// Steps 1 and 2A of the wizard and Add Folder's limit question, driven through their widgets; the images
// are real files written for each test.
#include <QApplication>
#include <QCheckBox>
#include <QFileSystemModel>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "builder/controls/builder_string.h"
#include "builder/controls/file_dialog_ex.h"
#include "builder/profile/builder_profile.h"
#include "builder/wizard/pages/folder_limit_dlg.h"
#include "builder/wizard/pages/wizard_step1_dlg.h"
#include "builder/wizard/pages/wizard_step2a_dlg.h"
#include "builder/wizard/wizard_host.h"
#include "tests/builder/wizard/pages/pages_test_support.h"
#include "tests/support/builder_test_services.h"

namespace skenvara::test {
namespace {

// Pages with a settings store of their own and a folder for image files.
class WizardStepTest : public WizardPageTest {
protected:
    void SetUp() override {
        WizardPageTest::SetUp();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        services().choose_wizard_folder = {};
        services().choose_wizard_files = {};
        WizardPageTest::TearDown();
    }
    // A small picture named `name` in `folder` (the test's folder when empty), in the format `format`.
    QString Picture(const QString& name, const char* format, const QString& folder = {}) {
        const QString path = (folder.isEmpty() ? dir.path() : folder) + "/" + name;
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(QColor(10 * (++made_ % 25), 80, 160));
        EXPECT_TRUE(image.save(path, format)) << path.toStdString();
        return path;
    }
    QString NotAPicture(const QString& name, const QString& folder = {}) {
        const QString path = (folder.isEmpty() ? dir.path() : folder) + "/" + name;
        std::ofstream(path.toStdString()) << "\xFF\xD8\xFF this is no JPEG";
        return path;
    }

    QTemporaryDir dir;
    WizardMakeSettings settings;
    int made_ = 0;
};

TEST_F(WizardStepTest, Step1NextNeedsAKindAndEveryWayOutWritesTheBoxesBack) {
    for (int bits = 0; bits < 8; ++bits) {
        SCOPED_TRACE(bits);
        settings.UseImages = 1;
        settings.UseMedia = settings.UseTexts = 0;
        settings.RepeatForever = 1;
        CWizardStep1Dlg d(services(), settings);
        d.show();
        EXPECT_TRUE(d.next_button()->isEnabled());
        const bool want[3] = {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
        QCheckBox* boxes[3] = {d.images_box(), d.media_box(), d.texts_box()};
        for (int i = 0; i < 3; ++i) {
            if (boxes[i]->isChecked() != want[i]) Press(boxes[i]);
        }
        Press(d.repeat_box());
        EXPECT_EQ(d.next_button()->isEnabled(), bits != 0);
        QTest::mouseClick(d.next_button(), Qt::LeftButton);
        if (bits == 0) {
            EXPECT_TRUE(d.isVisible());
            answers = {IDYES};
            QTest::mouseClick(d.cancel_button(), Qt::LeftButton);
            EXPECT_EQ(d.result(), kWizardCancel);
        } else {
            EXPECT_EQ(d.result(), kWizardNext);
        }
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(settings.UseImages, want[0] ? 1 : 0);
        EXPECT_EQ(settings.UseMedia, want[1] ? 1 : 0);
        EXPECT_EQ(settings.UseTexts, want[2] ? 1 : 0);
        EXPECT_EQ(settings.RepeatForever, 0);
    }
}

TEST_F(WizardStepTest, Step1CancelStaysOnNoAndHelpOpensItsPage) {
    CWizardStep1Dlg d(services(), settings);
    d.show();
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_TRUE(d.isVisible());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Are you sure you want to exit Wizard?");
    // The page is opened, or named as missing where the test program has no help folder.
    QTest::mouseClick(d.help_button(), Qt::LeftButton);
    EXPECT_TRUE((!opened.empty() && opened.back().endsWith("Help/wizard_step1.html")) ||
                messages.back().text.contains("wizard_step1.html"));
}

// A folder of 41 files: 14 BMP, 13 JPEG written ".JPG" by a camera, one file named ".jpg" that is no JPEG,
// 13 PNG; files of other kinds beside them are not counted.
class AddFolderTest : public WizardStepTest {
protected:
    void SetUp() override {
        WizardStepTest::SetUp();
        folder = dir.filePath("camera");
        QDir().mkpath(folder);
        for (int i = 0; i < 14; ++i) Picture(QString("b%1.bmp").arg(i, 2, 10, QChar('0')), "BMP", folder);
        for (int i = 0; i < 13; ++i) Picture(QString("j%1.JPG").arg(i, 2, 10, QChar('0')), "JPG", folder);
        NotAPicture("j99.jpg", folder);
        for (int i = 0; i < 13; ++i) Picture(QString("p%1.png").arg(i, 2, 10, QChar('0')), "PNG", folder);
        Picture("other.gif", "PNG", folder);
        std::ofstream((folder + "/notes.txt").toStdString()) << "notes";
        services().choose_wizard_folder = ([this](QWidget*, const QString& title, const QString&) {
            chooser_title = title;
            return folder;
        });
    }
    QString folder;
    QString chooser_title;
};

TEST_F(AddFolderTest, TheLimitQuestionDecidesHowManyAreLoadedInExtensionOrder) {
    const struct {
        const char* name;
        int button;  // 1 OK, 2 Cancel, 5 Load all anyway
        int lines;
        bool png12;
    } cases[] = {{"OK keeps the first 40", 1, 39, false},
                 {"Cancel loads none", 2, 0, false},
                 {"Load all anyway", 5, 40, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        settings.ImageObjects.clear();
        CWizardStep2ADlg d(services(), settings);
        d.show();
        QString first, total;
        WhenShown<CFolderLimitDlg>([&](CFolderLimitDlg* limit) {
            first = limit->first_text()->text();
            total = limit->total_text()->text();
            EXPECT_EQ(limit->windowTitle(), "Folder limit exceeded!");
            QPushButton* b = c.button == 1   ? limit->ok_button()
                             : c.button == 2 ? limit->cancel_button()
                                             : limit->load_all_button();
            QTest::mouseClick(b, Qt::LeftButton);
        });
        QTest::mouseClick(d.add_folder_button(), Qt::LeftButton);
        EXPECT_EQ(chooser_title, "Select a folder, then click Choose to load all images from it.");
        EXPECT_EQ(first, "Warning! Only first 40 images from this folder will be loaded.");
        EXPECT_TRUE(total.startsWith("This folder contains total of 41 images.")) << total.toStdString();
        ASSERT_EQ(d.list()->count(), c.lines);
        ASSERT_EQ(settings.ImageObjects.size(), size_t(c.lines));
        if (c.lines == 0) {
            EXPECT_TRUE(messages.empty());
            EXPECT_FALSE(d.remove_button()->isEnabled());
            continue;
        }
        // BMP before JPEG before PNG, each by name; the lines show the paths of new objects.
        for (int i = 0; i < 14; ++i) EXPECT_TRUE(d.list()->item(i)->text().endsWith(".bmp")) << i;
        EXPECT_EQ(d.list()->item(14)->text(), folder + "/j00.JPG");
        EXPECT_EQ(d.list()->item(27)->text(), folder + "/p00.png");
        EXPECT_EQ(d.list()->item(c.lines - 1)->text().endsWith("p12.png"), c.png12);
        EXPECT_EQ(settings.ImageObjects[14]->display_name, "j00.JPG");
        EXPECT_EQ(settings.ImageObjects[0]->thumbnail.size(), size_t(160 * 120 * 3));
        // The file that is no picture is left out and named once the load is over.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].text.contains(folder + "/j99.jpg")) << messages[0].text.toStdString();
        // The last line is current and shown.
        EXPECT_EQ(d.list()->currentRow(), c.lines - 1);
        EXPECT_EQ(d.list()->selectedItems().size(), 1);
        EXPECT_EQ(d.name_edit()->text(), QString::fromStdString(settings.ImageObjects.back()->display_name));
        EXPECT_TRUE(d.remove_button()->isEnabled());
        EXPECT_TRUE(d.url_edit()->isEnabled());
    }
    EXPECT_EQ(GetProfileString(services().settings(), "Settings", "FolderDir"), folder);
}

TEST_F(AddFolderTest, AFolderUnderTheLimitLoadsWithoutAskingAndAnEmptyOneSaysSo) {
    WriteProfileInt(services().settings(), "Settings", "ImageLimit", 41);
    CWizardStep2ADlg d(services(), settings);
    d.show();
    QTest::mouseClick(d.add_folder_button(), Qt::LeftButton);
    EXPECT_EQ(d.list()->count(), 40);
    ASSERT_EQ(messages.size(), 1u);  // the file that is no picture

    folder = dir.filePath("empty");
    QDir().mkpath(folder);
    QTest::mouseClick(d.add_folder_button(), Qt::LeftButton);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].text, "No images in selected folder!");
    EXPECT_EQ(d.list()->count(), 40);
}

TEST_F(WizardStepTest, RemovingAsksAndKeepsTheLastObjectCurrent) {
    CWizardStep2ADlg d(services(), settings);
    d.show();
    EXPECT_FALSE(d.remove_button()->isEnabled());
    EXPECT_FALSE(d.remove_all_button()->isEnabled());
    EXPECT_FALSE(d.url_edit()->isEnabled());
    QString title;
    services().choose_wizard_files = ([&](QWidget*, int title_id, int, const QString&, bool preview) {
        title = BuilderString(title_id);
        EXPECT_TRUE(preview);
        return QStringList{Picture("a.bmp", "BMP"), Picture("b.png", "PNG"), Picture("c.bmp", "BMP"),
                           Picture("d.png", "PNG")};
    });
    QTest::mouseClick(d.add_button(), Qt::LeftButton);
    EXPECT_EQ(title, "New Image");
    EXPECT_EQ(GetProfileString(services().settings(), "Settings", "ImagePath"), dir.path());
    ASSERT_EQ(d.list()->count(), 4);

    // Nothing selected: told, nothing asked.
    d.list()->clearSelection();
    d.remove_button()->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "You must select item to remove\n it from the list");

    // Lines a and c; No keeps them, Yes deletes both and their objects.
    d.list()->item(0)->setSelected(true);
    d.list()->item(2)->setSelected(true);
    answers = {IDNO, IDYES};
    d.remove_button()->click();
    EXPECT_EQ(d.list()->count(), 4);
    d.remove_button()->click();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[1].text, "Are you sure you want to delete selected item(s)?");
    EXPECT_EQ(messages[1].icon, MessageIcon::Question);
    EXPECT_EQ(messages[1].buttons, MessageButtons::YesNo);
    ASSERT_EQ(settings.ImageObjects.size(), 2u);
    EXPECT_EQ(settings.ImageObjects[0]->display_name, "b.png");
    EXPECT_EQ(settings.ImageObjects[1]->display_name, "d.png");
    EXPECT_EQ(d.list()->currentRow(), 1);
    EXPECT_EQ(d.name_edit()->text(), "d.png");

    answers = {IDYES};
    d.remove_all_button()->click();
    EXPECT_EQ(messages.back().text, "Are you sure you want to remove all items?");
    EXPECT_TRUE(settings.ImageObjects.empty());
    EXPECT_EQ(d.list()->count(), 0);
    EXPECT_FALSE(d.remove_button()->isEnabled());
    EXPECT_TRUE(d.name_edit()->text().isEmpty());
    d.remove_all_button()->setEnabled(true);  // as the Enter key of an old default button would
    d.remove_all_button()->click();
    EXPECT_EQ(messages.back().text, "Sequence list is already empty!");
}

// Cameras write ".JPG": the file dialog's filters show such files too.
TEST_F(WizardStepTest, AddNewImageListsPicturesWhateverTheCaseOfTheirExtension) {
    for (const char* name : {"a.JPG", "b.Png", "c.bmp"}) Picture(name, "PNG");
    std::ofstream(dir.filePath("d.txt").toStdString()) << "text";
    WriteProfileString(services().settings(), "Settings", "ImagePath", dir.path());
    CWizardStep2ADlg d(services(), settings);
    d.show();
    QStringList shown;
    WhenShown<CFileDialogEx>([&](CFileDialogEx* files) {
        EXPECT_EQ(files->fileMode(), QFileDialog::ExistingFiles);
        EXPECT_TRUE(files->HasPreview());
        auto* model = files->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        const QModelIndex root = model->index(dir.path());
        // The model fills in and filters its rows in the background: wait until it shows what it will.
        const auto files_shown = [&] {
            QStringList names;
            for (int row = 0; row < model->rowCount(root); ++row) {
                const QModelIndex file = model->index(row, 0, root);
                if (!model->isDir(file)) names << file.data().toString();
            }
            names.sort();
            return names;
        };
        const QStringList expected{"a.JPG", "b.Png", "c.bmp"};
        EXPECT_TRUE(QTest::qWaitFor([&] { return files_shown() == expected; }, 5000));
        shown = files_shown();
        files->reject();
    });
    QTest::mouseClick(d.add_button(), Qt::LeftButton);
    EXPECT_EQ(shown, (QStringList{"a.JPG", "b.Png", "c.bmp"}));
    EXPECT_EQ(d.list()->count(), 0);
}

TEST_F(WizardStepTest, TheAddressMustNameTheImageUnlessTheUserCancels) {
    settings.ImageObjects.push_back(std::make_unique<CImageText>());
    settings.ImageObjects.back()->display_name = "sun.jpg";
    settings.ImageObjects.back()->url = "example.org/pics/sun.jpg";
    CWizardStep2ADlg d(services(), settings);
    d.show();
    QApplication::setActiveWindow(&d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    EXPECT_EQ(d.url_edit()->text(), "example.org/pics/sun.jpg");

    d.url_edit()->setFocus();
    Retype(d.url_edit(), "example.org/pics/moon.jpg");
    d.list()->setFocus();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !messages.empty() && QApplication::focusWidget() == d.url_edit(); }, 5000));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(
        messages[0].text,
        "URL is not correct! Please use same object (image, media) name in local as in remote address.");
    EXPECT_EQ(QApplication::focusWidget(), d.url_edit());

    // Next refuses it too, once.
    QTest::mouseClick(d.next_button(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return messages.size() >= 2; }, 5000));
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(messages.size(), 2u);

    // On the way to Cancel the address is dropped; the object keeps the one it had.
    d.url_edit()->setFocus();
    d.cancel_button()->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.url_edit()->text().isEmpty(); }, 5000));
    EXPECT_TRUE(d.url_edit()->text().isEmpty());
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(settings.ImageObjects[0]->url, "example.org/pics/sun.jpg");

    // A fitting address, in another case, goes into the object on Next.
    d.url_edit()->setFocus();
    Retype(d.url_edit(), "example.org/new/SUN.JPG");
    QTest::mouseClick(d.next_button(), Qt::LeftButton);
    EXPECT_EQ(d.result(), kWizardNext);
    EXPECT_EQ(settings.ImageObjects[0]->url, "example.org/new/SUN.JPG");
    EXPECT_EQ(messages.size(), 2u);
}

}  // namespace
}  // namespace skenvara::test

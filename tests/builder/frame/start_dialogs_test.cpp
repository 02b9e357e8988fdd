// The start window and the start-up dialogs: which dialogs come after the first show, the start window's
// box written at once, and what each picture does.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QTest>

#include "builder/core/scene_doc.h"
#include "builder/frame/doc_manager.h"
#include "builder/frame/main_frame.h"
#include "builder/frame/start_dlg.h"
#include "builder/frame/upgrade_warning_dlg.h"
#include "builder/profile/builder_profile.h"
#include "frame_test_support.h"
#include "resources/start_pictures/start_pictures.h"
#include "tests/builder/dialogs/dialog_test_support.h"
#include "tests/support/builder_test_services.h"

namespace skenvara::test {
namespace {

const QString kSettings = QStringLiteral("Settings");

class StartDialogsTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        doc = std::make_unique<CSceneDoc>();
        frame = std::make_unique<CMainFrame>(services(), *doc);
        services().run_file_dialog = ([this](QFileDialog&) {
            ++open_dialogs;
            return false;
        });
    }
    void TearDown() override {
        frame.reset();
        doc.reset();
        services().run_file_dialog = {};
        FrameTest::TearDown();
    }
    // Clicks the centre of picture `id` of the shown start window.
    static void ClickPicture(CStartDlg* dialog, int id) {
        const QWidget* picture = dialog->picture(id);
        QTest::mouseClick(dialog, Qt::LeftButton, Qt::NoModifier,
                          picture->mapTo(dialog, picture->rect().center()));
    }

    int open_dialogs = 0;
    std::unique_ptr<CSceneDoc> doc;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(StartDialogsTest, UpgradeWarningThenStartWindowUnlessStoppedOrStartedOnOneFile) {
    const struct {
        const char* why;
        int show_upgrade, start_dlg;
        bool one_argument;
        std::vector<const char*> shown;
    } cases[] = {
        {"first start", 0, 0, false, {"upgrade", "start"}},
        {"upgrade warning stopped", 1, 0, false, {"start"}},
        {"start window stopped", 0, 1, false, {"upgrade"}},
        {"both stopped", 1, 1, false, {}},
        {"started on one file", 0, 0, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        WriteProfileInt(settings(), kSettings, QStringLiteral("ShowUpgrade"), c.show_upgrade);
        WriteProfileInt(settings(), kSettings, QStringLiteral("StartDlg"), c.start_dlg);
        std::vector<const char*> shown;
        // Each dialog that comes is recorded and closed; the next one is watched for once it is gone.
        std::function<void()> watch = [&] {
            WhenShown<QDialog>([&](QDialog* d) {
                shown.push_back(qobject_cast<CUpgradeWarningDlg*>(d) ? "upgrade" : "start");
                d->reject();
                if (shown.size() < c.shown.size()) QTimer::singleShot(0, watch);
            });
        };
        if (!c.shown.empty()) watch();
        frame->OnStartupDialogs(c.one_argument);
        EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.end()),
                  std::vector<std::string>(c.shown.begin(), c.shown.end()));
    }
}

TEST_F(StartDialogsTest, BoxIsWrittenAtOnceAndPicturesEndTheWindow) {
    WriteProfileInt(settings(), kSettings, QStringLiteral("StartDlg"), 1);
    bool ticked = false;
    WhenShown<CStartDlg>([&](CStartDlg* d) {
        ticked = d->do_not_show_box()->isChecked();
        d->do_not_show_box()->click();
        EXPECT_EQ(GetProfileInt(settings(), kSettings, QStringLiteral("StartDlg"), -1), 0);
        d->accept();
    });
    frame->Action(frame_cmd::kStartWindow)->trigger();
    EXPECT_TRUE(ticked);

    // The second picture only closes the window.
    WhenShown<CStartDlg>([&](CStartDlg* d) { ClickPicture(d, CStartDlg::kEmptyScenePicture); });
    frame->OnStartWindow();
    EXPECT_EQ(open_dialogs, 0);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(opened.empty());

    // The third opens a project (the file dialog), the fourth the introduction page (not installed here).
    WhenShown<CStartDlg>([&](CStartDlg* d) { ClickPicture(d, CStartDlg::kOpenPicture); });
    frame->OnStartWindow();
    EXPECT_EQ(open_dialogs, 1);
    WhenShown<CStartDlg>([&](CStartDlg* d) { ClickPicture(d, CStartDlg::kFlashIntroPicture); });
    frame->OnStartWindow();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("indexf.html")));

    // A press between the pictures does nothing.
    WhenShown<CStartDlg>([&](CStartDlg* d) {
        const QRect first = d->picture(CStartDlg::kWizardPicture)->geometry();
        QTest::mouseClick(d, Qt::LeftButton, Qt::NoModifier, QPoint(first.left() - 2, first.center().y()));
        EXPECT_TRUE(d->isVisible());
        d->accept();
    });
    frame->OnStartWindow();
}

// Tab reaches the four pictures in their order from OK, where the focus starts; Space chooses the one
// that has the focus, and Enter before any Tab is OK.
TEST_F(StartDialogsTest, TabReachesEveryPictureAndSpaceChoosesIt) {
    const int ids[] = {CStartDlg::kWizardPicture, CStartDlg::kEmptyScenePicture, CStartDlg::kOpenPicture,
                       CStartDlg::kFlashIntroPicture};
    {
        CStartDlg dialog(settings());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(ids[i]);
        CStartDlg dialog(settings());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        for (int tabs = 0; tabs <= i; ++tabs) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), dialog.picture(ids[i]));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_EQ(dialog.result(), ids[i]);
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST_F(StartDialogsTest, EachPictureShowsItsOwnArt) {
    CStartDlg dialog(settings());
    std::vector<QImage> arts;
    for (int id : {CStartDlg::kWizardPicture, CStartDlg::kEmptyScenePicture, CStartDlg::kOpenPicture,
                   CStartDlg::kFlashIntroPicture}) {
        SCOPED_TRACE(id);
        const auto* art = dialog.picture(id)->findChild<QLabel*>(QStringLiteral("art"));
        ASSERT_TRUE(art);
        const QImage image = art->pixmap().toImage();
        ASSERT_EQ(image.size(), QSize(kStartPictureSize, kStartPictureSize));
        // Drawn art, not an empty or flat square.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 12);
        for (const QImage& other : arts) EXPECT_NE(image, other);
        arts.push_back(image);
    }
}

}  // namespace
}  // namespace skenvara::test

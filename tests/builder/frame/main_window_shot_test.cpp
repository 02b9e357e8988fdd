// The main window with the sample project open, the start window and the Options dialog, on a real X server
// (a private Xvfb), grabbed from the screen into PNGs.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "builder/core/scene_doc.h"
#include "builder/frame/main_frame.h"
#include "builder/frame/scene_view.h"
#include "builder/frame/start_dlg.h"
#include "builder/options/options_dlg.h"
#include "engine/scene/scene_archive.h"
#include "frame_test_support.h"
#include "tests/support/on_screen.h"
#include "tools/scene/sample_scene.h"

namespace skenvara::test {
namespace {

class MainWindowShotTest : public FrameTest {};

TEST_F(MainWindowShotTest, SampleProjectOnScreen) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "needs the private Xvfb";
    const QString project = Path("Sample.vdq");
    {
        CCommandList list;
        BuildSampleScene(list);
        ASSERT_TRUE(SaveSceneToFile(project.toStdString(), list));
    }
    CSceneDoc doc;
    CMainFrame frame(services(), doc);
    ASSERT_TRUE(frame.OpenDocumentFile(project));
    frame.SceneView()->SelectLines({2}, 2);
    frame.setGeometry(40, 30, 940, 600);
    frame.show();
    ASSERT_TRUE(WaitUntilOnScreen(frame));
    const QPixmap shot = frame.screen()->grabWindow(frame.winId());
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), frame.size());
    // Not a blank grab: the scene list shows lines of several colours.
    const QImage image = shot.toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 20);

    QDir().mkpath(QStringLiteral(SKENVARA_SHOT_DIR));
    const QString out = QStringLiteral(SKENVARA_SHOT_DIR "/main_window.png");
    ASSERT_TRUE(shot.save(out, "PNG"));
    doc.SetModifiedFlag(false);
}

// The start window as shown: each picture's art reaches the screen, with its words in full.
TEST_F(MainWindowShotTest, StartWindowOnScreen) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "needs the private Xvfb";
    CStartDlg dialog(settings());
    dialog.move(60, 40);
    dialog.show();
    ASSERT_TRUE(WaitUntilOnScreen(dialog));
    const QImage shot = dialog.screen()->grabWindow(dialog.winId()).toImage();
    for (int id : {CStartDlg::kWizardPicture, CStartDlg::kEmptyScenePicture, CStartDlg::kOpenPicture,
                   CStartDlg::kFlashIntroPicture}) {
        const auto* art = dialog.picture(id)->findChild<QLabel*>(QStringLiteral("art"));
        ASSERT_TRUE(art);
        const QImage drawn = art->pixmap().toImage();
        const QPoint at = art->mapTo(&dialog, QPoint(0, 0));
        // An opaque pixel of the art in the middle of the picture shows as it is.
        const QPoint middle(drawn.width() / 2, drawn.height() / 2 + 4);
        ASSERT_EQ(qAlpha(drawn.pixel(middle)), 255) << id;
        EXPECT_EQ(shot.pixel(at + middle) & 0xffffff, drawn.pixel(middle) & 0xffffff) << id;
        // The words beside it are not cut off.
        const auto* words = dialog.picture(id)->findChild<QLabel*>(QStringLiteral("words"));
        ASSERT_TRUE(words);
        EXPECT_GE(words->width(), words->sizeHint().width()) << id;
    }
    QDir().mkpath(QStringLiteral(SKENVARA_SHOT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(SKENVARA_SHOT_DIR "/start_window.png"), "PNG"));
}

// The Options dialog as shown on the defaults: every control inside the window, none cut off.
TEST_F(MainWindowShotTest, OptionsDialogOnScreen) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "needs the private Xvfb";
    COptionsDlg dialog(services(), CBuilderOptions{});
    dialog.move(60, 40);
    dialog.show();
    ASSERT_TRUE(WaitUntilOnScreen(dialog));
    const QImage shot = dialog.screen()->grabWindow(dialog.winId()).toImage();
    ASSERT_EQ(shot.size(), dialog.size());
    for (QWidget* field : std::initializer_list<QWidget*>{
             dialog.tab_size_field(), dialog.scroll_time_field(), dialog.image_limit_field(),
             dialog.soft_dragging_box(), dialog.drag_colour_box(), dialog.clipboard_box(),
             dialog.show_goto_box(), dialog.scr_settings_box(), dialog.text_rows(), dialog.font_button(),
             dialog.use_logo_box(), dialog.use_icon_box()}) {
        ASSERT_TRUE(field);
        EXPECT_TRUE(field->isVisible()) << field->objectName().toStdString();
        const QRect at(field->mapTo(&dialog, QPoint(0, 0)), field->size());
        EXPECT_TRUE(dialog.rect().contains(at)) << field->objectName().toStdString();
        EXPECT_GE(field->width(), field->minimumSizeHint().width()) << field->objectName().toStdString();
    }
    QDir().mkpath(QStringLiteral(SKENVARA_SHOT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(SKENVARA_SHOT_DIR "/options_dialog.png"), "PNG"));
}

}  // namespace
}  // namespace skenvara::test

// A user's first steps on a real X server (a private Xvfb): a double-click on Wait in the palette opens
// the Wait dialog, OK puts the line into the scene, Preview opens the full-screen preview and Go plays
// the scene. Screenshots of each step are written beside the test for a person to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "builder/dialogs/dialog_command_editor.h"
#include "builder/dialogs/wait_dialog.h"
#include "builder/frame/comm_view.h"
#include "builder/frame/main_frame.h"
#include "builder/frame/scene_view.h"
#include "builder/preview/client_test_wnd.h"
#include "builder/profile/builder_profile.h"
#include "engine/command_dialogs.h"
#include "engine/simple_commands.h"
#include "tests/builder_dialogs/dialog_test_support.h"
#include "tests/support/window_manager.h"
#include "tools/scene/sample_scene.h"

namespace skenvara::test {
namespace {

QString ShotPath(const QString& name) {
    QDir().mkpath(QStringLiteral(SKENVARA_SHOT_DIR));
    return QStringLiteral(SKENVARA_SHOT_DIR "/") + name;
}

void Shoot(QWidget& window, const QString& name) {
    const QPixmap shot = window.screen()->grabWindow(window.winId());
    ASSERT_FALSE(shot.isNull()) << name.toStdString();
    EXPECT_TRUE(shot.save(ShotPath(name), "PNG"));
}

TEST(EditAndPreview, PaletteWaitDialogListAndPreviewPlay) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "needs the private Xvfb";
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    SetBuilderConfigRootForTesting(scratch.filePath(QStringLiteral("config")));
    DialogCommandEditor editor;
    SetCommandEditor(&editor);

    CSceneDoc doc(scratch.filePath(QStringLiteral("ytr.opt")).toStdString());
    CMainFrame frame(doc);
    ASSERT_TRUE(frame.NewDocument());
    // A coloured screen first, so that the preview shows that the scene played.
    auto cls = std::make_unique<CCls>();
    cls->param.colour = MakeRgb(200, 40, 0);
    frame.AddCommand(std::move(cls));
    frame.setGeometry(40, 30, 900, 560);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));

    bool dialog_seen = false;
    WhenShown<CWaitDlg>([&](CWaitDlg* dialog) {
        dialog_seen = true;
        Retype(dialog->duration_edit(), QStringLiteral("0.5"));
        QTest::qWait(100);
        Shoot(*dialog, QStringLiteral("wait_dialog.png"));
        ClickOk(dialog);
    });
    CCommView& palette = *frame.PaletteView();
    const QPoint wait_row = palette.visualItemRect(palette.Leaf(kCmdWait)).center();
    QTest::mouseDClick(palette.viewport(), Qt::LeftButton, Qt::NoModifier, wait_row);
    ASSERT_TRUE(dialog_seen);
    ASSERT_EQ(frame.SceneView()->GetCount(), 2);
    EXPECT_EQ(frame.SceneView()->LineText(1), QStringLiteral("Wait [Duration: 0.5 sec]"));
    QTest::qWait(100);
    Shoot(frame, QStringLiteral("main_window_after_wait.png"));

    frame.Action(frame_cmd::kPreview)->trigger();
    CClientTestWnd* preview = frame.Preview();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));
    QSignalSpy finished(preview, &CClientTestWnd::playFinished);
    if (!preview->player()) {
        ASSERT_TRUE(preview->Go());
    }
    // The Cls colour reaches the screen while the Wait holds the scene.
    const QPoint probe(preview->width() / 2, preview->height() / 2);
    QRgb seen = 0;
    for (int i = 0; i < 100 && seen != qRgb(200, 40, 0); ++i) {
        QTest::qWait(20);
        seen = preview->screen()->grabWindow(preview->winId()).toImage().pixel(probe);
    }
    EXPECT_EQ(seen, qRgb(200, 40, 0));
    Shoot(*preview, QStringLiteral("preview_playing.png"));
    EXPECT_TRUE(finished.wait(5000) || finished.count() == 1);
    EXPECT_EQ(finished.count(), 1);

    QTest::keyClick(preview, Qt::Key_Escape);
    for (int i = 0; i < 100 && frame.Preview(); ++i) QTest::qWait(10);
    EXPECT_EQ(frame.Preview(), nullptr);
    doc.SetModifiedFlag(false);
    SetCommandEditor(nullptr);
    SetBuilderConfigRootForTesting({});
}

// As a new user meets it on a desktop (a window manager gives the focus): with line 3 of the sample project
// selected, a double-click on Wait opens its dialog, "3" typed straight away on the keyboard (real X key
// events) becomes the duration, and OK puts the Wait at the end of the scene.
TEST(EditAndPreview, PaletteWaitOnTheSampleTakesTypedSecondsAndGoesLast) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "needs the private Xvfb";
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    ASSERT_FALSE(xdotool.isEmpty()) << "xdotool types on the X server";
    WindowManager manager;
    ASSERT_TRUE(manager.ok()) << "openbox did not start";
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    SetBuilderConfigRootForTesting(scratch.filePath(QStringLiteral("config")));
    DialogCommandEditor editor;
    SetCommandEditor(&editor);

    CSceneDoc doc(scratch.filePath(QStringLiteral("ytr.opt")).toStdString());
    CMainFrame frame(doc);
    ASSERT_TRUE(frame.NewDocument());
    BuildSampleScene(doc.GetCommandList());
    frame.SceneView()->OnInitialUpdate();
    const int lines = frame.SceneView()->GetCount();
    ASSERT_GT(lines, 3);
    frame.SceneView()->SelectLines({2}, 2);
    frame.setGeometry(40, 30, 900, 560);
    frame.show();
    // Generous limits: a loaded machine (parallel tests, each with its own X server) maps slowly.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, 30000));
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame, 30000));

    QString typed;
    WhenShown<CWaitDlg>([&](CWaitDlg* dialog) {
        if (!QTest::qWaitForWindowActive(dialog, 30000)) ADD_FAILURE() << "the Wait dialog was not activated";
        QProcess::execute(xdotool, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                                    QStringLiteral("3")});
        for (int i = 0; i < 500 && dialog->duration_edit()->text() != QStringLiteral("3"); ++i)
            QTest::qWait(20);
        typed = dialog->duration_edit()->text();
        Shoot(*dialog, QStringLiteral("wait_dialog_typed.png"));
        ClickOk(dialog);
    });
    CCommView& palette = *frame.PaletteView();
    const QPoint wait_row = palette.visualItemRect(palette.Leaf(kCmdWait)).center();
    QTest::mouseDClick(palette.viewport(), Qt::LeftButton, Qt::NoModifier, wait_row);
    EXPECT_EQ(typed, QStringLiteral("3"));
    ASSERT_EQ(frame.SceneView()->GetCount(), lines + 1);
    EXPECT_EQ(frame.SceneView()->LineText(lines), QStringLiteral("Wait [Duration: 3 sec]"));
    QTest::qWait(100);
    Shoot(frame, QStringLiteral("sample_after_wait.png"));
    doc.SetModifiedFlag(false);
    SetCommandEditor(nullptr);
    SetBuilderConfigRootForTesting({});
}

}  // namespace
}  // namespace skenvara::test

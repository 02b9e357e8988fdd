// A user's first steps on a real X server (a private Xvfb): a double-click on Wait in the palette opens
// the Wait dialog, OK puts the line into the scene, Preview opens the full-screen preview and Go plays
// the scene. Screenshots of each step are written beside the test for a person to look at.
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

#include "builder/dialogs/simple/wait_dialog.h"
#include "tests/builder/app/builder_display_fixture.h"
#include "tests/builder/dialogs/dialog_test_support.h"
#include "tests/support/window_manager.h"
#include "tools/scene/sample_scene.h"

namespace skenvara::test {
namespace {

using EditAndPreview = BuilderDisplayTest;

TEST_F(EditAndPreview, PaletteWaitDialogListAndPreviewPlay) {
    // A coloured screen first, so that the preview shows that the scene played.
    AddCls(MakeRgb(200, 40, 0));
    ShowFrame();

    bool dialog_seen = false;
    WhenShown<CWaitDlg>([&](CWaitDlg* dialog) {
        dialog_seen = true;
        Retype(dialog->duration_edit(), QStringLiteral("0.5"));
        Shoot(*dialog, QStringLiteral("wait_dialog.png"));
        ClickOk(dialog);
    });
    DoubleClickPalette(kCmdWait);
    ASSERT_TRUE(dialog_seen);
    ASSERT_EQ(frame().SceneView()->GetCount(), 2);
    EXPECT_EQ(frame().SceneView()->LineText(1), QStringLiteral("Wait [Duration: 0.5 sec]"));
    Shoot(frame(), QStringLiteral("main_window_after_wait.png"));

    CClientTestWnd* preview = StartPreview();
    ASSERT_NE(preview, nullptr);
    QSignalSpy finished(preview, &CClientTestWnd::playFinished);
    // The Cls colour reaches the screen while the Wait holds the scene.
    const QPoint probe(preview->width() / 2, preview->height() / 2);
    QRgb seen = 0;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            seen = preview->screen()->grabWindow(preview->winId()).toImage().pixel(probe);
            return seen == qRgb(200, 40, 0);
        },
        2000));
    EXPECT_EQ(seen, qRgb(200, 40, 0));
    Shoot(*preview, QStringLiteral("preview_playing.png"));
    EXPECT_TRUE(finished.wait(5000) || finished.count() == 1);
    EXPECT_EQ(finished.count(), 1);
    CloseWithEscape(preview);
}

// The builder on a desktop: a window manager, started before the main window exists, gives the focus.
class EditOnDesktop : public BuilderDisplayTest {
protected:
    void SetUp() override {
        manager_ = std::make_unique<WindowManager>();
        ASSERT_TRUE(manager_->ok()) << "openbox did not start";
        BuilderDisplayTest::SetUp();
    }

private:
    std::unique_ptr<WindowManager> manager_;
};

// As a new user meets it: with line 3 of the sample project selected, a double-click on Wait opens its
// dialog, "3" typed straight away on the keyboard (real X key events) becomes the duration, and OK puts
// the Wait at the end of the scene.
TEST_F(EditOnDesktop, PaletteWaitOnTheSampleTakesTypedSecondsAndGoesLast) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    ASSERT_FALSE(xdotool.isEmpty()) << "xdotool types on the X server";
    BuildSampleScene(doc().GetCommandList());
    frame().SceneView()->OnInitialUpdate();
    const int lines = frame().SceneView()->GetCount();
    ASSERT_GT(lines, 3);
    frame().SceneView()->SelectLines({2}, 2);
    ShowFrame();
    frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame(), 30000));

    QString typed;
    WhenShown<CWaitDlg>([&](CWaitDlg* dialog) {
        if (!QTest::qWaitForWindowActive(dialog, 30000)) ADD_FAILURE() << "the Wait dialog was not activated";
        if (!WaitForInputFocus(static_cast<uint32_t>(dialog->winId()), 30000))
            ADD_FAILURE() << "the window manager did not give the Wait dialog the focus";
        QProcess::execute(xdotool, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                                    QStringLiteral("3")});
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return dialog->duration_edit()->text() == QStringLiteral("3"); }, 10000));
        typed = dialog->duration_edit()->text();
        Shoot(*dialog, QStringLiteral("wait_dialog_typed.png"));
        ClickOk(dialog);
    });
    DoubleClickPalette(kCmdWait);
    EXPECT_EQ(typed, QStringLiteral("3"));
    ASSERT_EQ(frame().SceneView()->GetCount(), lines + 1);
    EXPECT_EQ(frame().SceneView()->LineText(lines), QStringLiteral("Wait [Duration: 3 sec]"));
    Shoot(frame(), QStringLiteral("sample_after_wait.png"));
}

}  // namespace
}  // namespace skenvara::test

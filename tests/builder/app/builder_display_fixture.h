#pragma once
// What the builder's display tests share: a main window on the private Xvfb with a fresh scene, its
// settings in a scratch folder and the dialog command editor installed, and screenshots written beside
// the test for a person to look at.
#include <gtest/gtest.h>
#include <optional>

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "builder/dialogs/common/dialog_command_editor.h"
#include "builder/frame/comm_view.h"
#include "builder/frame/main_frame.h"
#include "builder/frame/scene_view.h"
#include "builder/preview/client_test_wnd.h"
#include "builder/profile/builder_profile.h"
#include "engine/base/engine_services.h"
#include "engine/commands/simple_commands.h"
#include "engine/model/command_dialogs.h"
#include "tests/support/builder_test_services.h"
#include "tests/support/on_screen.h"

namespace skenvara::test {

inline void Shoot(QWidget& window, const QString& name) {
    QDir().mkpath(QStringLiteral(SKENVARA_SHOT_DIR));
    // The shot is for people to look at: one of a window that keeps changing is taken all the same.
    WaitUntilOnScreen(window, 5000);
    const QPixmap shot = window.screen()->grabWindow(window.winId());
    ASSERT_FALSE(shot.isNull()) << name.toStdString();
    EXPECT_TRUE(shot.save(QStringLiteral(SKENVARA_SHOT_DIR "/") + name, "PNG"));
}

class BuilderDisplayTest : public ::testing::Test {
protected:
    BuilderServices& services() { return test_services_.services(); }
    BuilderSettings& settings() { return test_services_.settings(); }
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "needs the private Xvfb";
        ASSERT_TRUE(scratch_.isValid());
        doc_ = std::make_unique<CSceneDoc>(scratch_.filePath(QStringLiteral("ytr.opt")).toStdString());
        frame_ = std::make_unique<CMainFrame>(services(), *doc_);
        ASSERT_TRUE(frame_->NewDocument());
    }

    void TearDown() override {
        if (doc_) doc_->SetModifiedFlag(false);
        frame_.reset();
        doc_.reset();
    }

    // A Cls of `colour` as the scene's first line, so that a preview shows the scene played.
    void AddCls(ColorRef colour) {
        auto cls = std::make_unique<CCls>();
        cls->param.colour = colour;
        frame_->AddCommand(std::move(cls));
    }

    // Generous limit: a loaded machine (parallel tests, each with its own X server) maps slowly.
    void ShowFrame() {
        frame_->setGeometry(40, 30, 900, 560);
        frame_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get(), 30000));
    }

    // Double-clicks the palette's leaf of `type`, which opens that command's dialog.
    void DoubleClickPalette(int type) {
        CCommView& palette = *frame_->PaletteView();
        const QPoint row = palette.visualItemRect(palette.Leaf(type)).center();
        QTest::mouseDClick(palette.viewport(), Qt::LeftButton, Qt::NoModifier, row);
    }

    // Opens the preview and has it play; null (with a failure) when it did not open.
    CClientTestWnd* StartPreview() {
        frame_->Action(frame_cmd::kPreview)->trigger();
        CClientTestWnd* preview = frame_->Preview();
        if (!preview) {
            ADD_FAILURE() << "no preview window";
            return nullptr;
        }
        if (!QTest::qWaitForWindowExposed(preview, 30000)) ADD_FAILURE() << "the preview was not shown";
        if (!preview->player() && !preview->Go()) ADD_FAILURE() << "the preview did not play";
        return preview;
    }

    void CloseWithEscape(CClientTestWnd* preview) {
        QTest::keyClick(preview, Qt::Key_Escape);
        for (int i = 0; i < 100 && frame_->Preview(); ++i) QTest::qWait(10);
        EXPECT_EQ(frame_->Preview(), nullptr);
    }

    CMainFrame& frame() { return *frame_; }
    CSceneDoc& doc() { return *doc_; }
    const QTemporaryDir& scratch() const { return scratch_; }

private:
    QTemporaryDir scratch_;
    TestServices test_services_{scratch_.filePath(QStringLiteral("config"))};
    DialogCommandEditor editor_{test_services_.services()};
    ScopedEngineServices editing_{EngineServicesInForce().With(&editor_)};
    std::unique_ptr<CSceneDoc> doc_;
    std::unique_ptr<CMainFrame> frame_;
};

}  // namespace skenvara::test

// The media preview on the offscreen platform: a video from the media dialog's "&Play" fills a window of
// its own size with its first frame, and its file goes with the window; what cannot be previewed says so
// and opens no window.
#include <gtest/gtest.h>
#include <optional>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <functional>

#include "builder/dialogs/media/media_hosts.h"
#include "builder/dialogs/media/media_object_dialog.h"
#include "builder/dialogs/media/media_preview_dialog.h"
#include "builder/profile/builder_profile.h"
#include "platform/audio/sound_output.h"
#include "tests/builder/dialogs/dialog_test_support.h"
#include "tests/builder/dialogs/media_preview_fixtures.h"
#include "tests/platform/audio/audio_env.h"
#include "tests/support/builder_test_services.h"
#include "tests/support/engine_fixtures.h"
#include "tests/support/swf_writer.h"

namespace skenvara {
namespace {

using test::SoundFolder;
using test::TempFilesLeft;

// Turns a grabbed image into a Surface so it can be compared with the reference frame: the
// conversion to RGB32 makes every pixel four bytes, which is what width * 4 counts, and the copy
// goes row by row through row(y) and constScanLine so the two buffers need not share a row stride.
Surface SurfaceOf(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    Surface s(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(s.row(y), rgb.constScanLine(y), size_t(rgb.width()) * 4);
    return s;
}

// True only while a CMediaPreviewDlg is a visible top-level window; a preview that was built but
// never shown, or one already closed, does not count.
bool AnyPreviewShown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<CMediaPreviewDlg*>(w) && w->isVisible()) return true;
    return false;
}

// The services are held in an optional so they are built in SetUp, once the folder can name their
// config file, and reset in TearDown, ahead of output, audio and folder, which are declared later
// and so would otherwise be destroyed before them.
class MediaPreviewTest : public ::testing::Test {
protected:
    std::optional<TestServices> test_services_;
    BuilderServices& services() { return test_services_->services(); }
    BuilderSettings& settings() { return test_services_->settings(); }
    void SetUp() override {
        test_services_.emplace(QString::fromStdString(folder.File("config")));
        // Hooks the fixture's output and the real preview into the services, so that PreviewMedia
        // and the media dialog's Play open a CMediaPreviewDlg; both are cleared again in TearDown
        // before the services go.
        services().dialog_sound_output = (&output);
        services().preview_media = (&CMediaPreviewDlg::Preview);
    }
    void TearDown() override {
        services().preview_media = nullptr;
        services().dialog_sound_output = nullptr;
        test_services_.reset();
    }

    test::ScopedEnvironment env;
    test::RecordingNotifier notifier;
    SoundFolder folder;
    // Built before output, as members are built in declaration order, so the output is made while
    // this environment is in force.
    test::AudioEnv audio{"nosuchdriver"};
    SoundOutput output;
};

TEST_F(MediaPreviewTest, VideoFromPlayFillsAWindowOfItsSizeAndItsFileGoesWithIt) {
    const test::PreviewAvi avi = test::MakePreviewAvi(folder);
    if (avi.path.empty()) GTEST_SKIP() << "ffmpeg is missing";
    const auto media = test::MediaOf(kMediaAvi, SoundFolder::Read(avi.path));
    CMediaObjectDlg d(services(), *media);
    d.show();
    // Counted with the media dialog already open, so the one extra file the check inside the
    // callback expects is the preview's own.
    const size_t files_before = TempFilesLeft();

    std::string shown_path;
    bool checked = false;
    // Runs when the preview appears; the checks after the click below rely on it having run, and
    // on the Escape inside it having closed the preview, by the time the click returns.
    test::WhenShown<CMediaPreviewDlg>([&](CMediaPreviewDlg* preview) {
        checked = true;
        EXPECT_EQ(preview->windowTitle(), "Media preview");
        EXPECT_EQ(preview->parentWidget(), &d);
        EXPECT_EQ(preview->size(), QSize(test::kAviWidth, test::kAviHeight));
        ASSERT_NE(preview->video_view(), nullptr);
        EXPECT_EQ(preview->video_view()->geometry(), QRect(0, 0, test::kAviWidth, test::kAviHeight));
        EXPECT_EQ(preview->flash(), nullptr);
        shown_path = preview->media_path();
        EXPECT_TRUE(shown_path.ends_with(".avi")) << shown_path;
        EXPECT_EQ(SoundFolder::Read(shown_path), SoundFolder::Read(avi.path));
        // One file only: written once, with its extension.
        EXPECT_EQ(TempFilesLeft(), files_before + 1);
        MediaPreviewView* view = preview->video_view();
        // Waits up to ten seconds for the first picture, then compares both the composed snapshot
        // and the widget's own painting, from the top-left corner, with ffmpeg's decoding of the
        // first frame.
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->pictures_presented() > 0; }, 10000));
        EXPECT_TRUE(test::HoldsAt(view->ComposedSnapshot(), avi.first, 0, 0));
        // What the view paints is that picture too.
        EXPECT_TRUE(test::HoldsAt(SurfaceOf(view->grab().toImage()), avi.first, 0, 0));
        QTest::keyClick(preview, Qt::Key_Escape);
    });
    QTest::mouseClick(d.play_button(), Qt::LeftButton);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(shown_path.empty());
    EXPECT_FALSE(std::filesystem::exists(shown_path));
    EXPECT_EQ(TempFilesLeft(), files_before);
    EXPECT_TRUE(notifier.messages.empty());
    EXPECT_FALSE(d.stop_button()->isEnabled());
}

TEST_F(MediaPreviewTest, ClosingByEveryWayDeletesTheFile) {
    const test::PreviewAvi avi = test::MakePreviewAvi(folder);
    if (avi.path.empty()) GTEST_SKIP() << "ffmpeg is missing";
    const auto media = test::MediaOf(kMediaAvi, SoundFolder::Read(avi.path));
    const size_t files_before = TempFilesLeft();
    // The close box, accept, and a dialog prepared but never shown.
    const std::function<void(CMediaPreviewDlg&)> ends[] = {
        [](CMediaPreviewDlg& p) { p.close(); },
        [](CMediaPreviewDlg& p) { p.accept(); },
        [](CMediaPreviewDlg&) {},
    };
    // Case 0 closes with the close box and case 1 with accept; case 2 is never shown, so only the
    // dialog's destructor at the end of the inner scope can remove its file.
    for (size_t i = 0; i < std::size(ends); ++i) {
        SCOPED_TRACE(i);
        std::string path;
        {
            CMediaPreviewDlg p(kMediaAvi, DialogSoundOutput(services()));
            ASSERT_TRUE(p.Prepare(*media));
            path = p.media_path();
            ASSERT_TRUE(std::filesystem::exists(path));
            if (i < 2) p.show();
            ends[i](p);
            // Closed windows lose the file at once; the one never shown with the dialog.
            if (i < 2) {
                EXPECT_FALSE(std::filesystem::exists(path));
            }
        }
        // Each dialog has been destroyed here, so the file must be gone for the never-shown case
        // as well.
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    EXPECT_EQ(TempFilesLeft(), files_before);
}

TEST_F(MediaPreviewTest, WhatCannotBePreviewedSaysSoAndOpensNoWindow) {
    SoundFolder empty;
    // Remembers the Ruffle folder setting and points it at an empty folder, so the Flash case
    // finds no player; the setting is put back at the end, or unset if it was unset before.
    const QByteArray ruffle = qgetenv("SKENVARA_RUFFLE_DIR");
    qputenv("SKENVARA_RUFFLE_DIR", empty.File("").c_str());
    struct Case {
        const char* name;
        std::unique_ptr<CMedia> media;
        const char* message;  // the start of the one message; null: none
    };
    Case cases[] = {
        {"Flash without a Flash player", test::MediaOf(kMediaFlash, test::MakeSwf({})),
         "This Flash movie cannot be previewed: the Flash player (Ruffle) is not installed."},
        {"a video that is not one", test::MediaOf(kMediaAvi, std::vector<uint8_t>(4096, 0x5A)),
         "This video cannot be played:\n"},
        {"an empty video", test::MediaOf(kMediaAvi, std::vector<uint8_t>()),
         "This video cannot be played:\n"},
        {"a sound", test::MediaOf(kMediaWave, std::vector<uint8_t>{1, 2, 3}), nullptr},
    };
    const size_t files_before = TempFilesLeft();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notifier.messages.clear();
        // A preview that opened anyway would wait for a close.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            ADD_FAILURE() << "a preview opened";
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        guard.start(3000);
        // Every case must fail with no window shown and no temporary file left behind; a sound
        // gives no message at all, the others exactly one that starts with the expected text.
        EXPECT_FALSE(PreviewMedia(services(), *c.media, nullptr));
        EXPECT_FALSE(AnyPreviewShown());
        if (c.message) {
            ASSERT_EQ(notifier.messages.size(), 1u);
            EXPECT_TRUE(notifier.messages[0].starts_with(c.message)) << notifier.messages[0];
        } else {
            EXPECT_TRUE(notifier.messages.empty());
        }
        EXPECT_EQ(TempFilesLeft(), files_before);
    }
    if (ruffle.isNull()) {
        qunsetenv("SKENVARA_RUFFLE_DIR");
    } else {
        qputenv("SKENVARA_RUFFLE_DIR", ruffle);
    }
}

}  // namespace
}  // namespace skenvara

// The Media, Play and Stop dialogs, playing their tests through SDL's disk driver (the bytes that reached
// the device are compared) or with no sound device at all.
#include <gtest/gtest.h>
#include <optional>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "builder/controls/file_dialog_ex.h"
#include "builder/dialogs/common/dialog_command_editor.h"
#include "builder/dialogs/common/object_list.h"
#include "builder/dialogs/media/media_hosts.h"
#include "builder/dialogs/media/media_object_dialog.h"
#include "builder/dialogs/media/play_command_dialog.h"
#include "builder/dialogs/media/play_settings_dialog.h"
#include "builder/dialogs/media/stop_command_dialog.h"
#include "builder/profile/builder_profile.h"
#include "engine/base/engine_services.h"
#include "engine/commands/media.h"
#include "engine/model/command_list.h"
#include "platform/audio/sound_output.h"
#include "platform/util/temp_folder.h"
#include "tests/builder/dialogs/dialog_sound_output.h"
#include "tests/builder/dialogs/dialog_test_support.h"
#include "tests/platform/audio/audio_env.h"
#include "tests/platform/audio/wave_bytes.h"
#include "tests/support/builder_test_services.h"
#include "tests/support/engine_fixtures.h"
#include "tests/support/sound_fixtures.h"

namespace skenvara {
namespace {

using namespace std::chrono;
using test::ClickCancel;
using test::ClickOk;
using test::Retype;
using test::SoundFolder;
using test::SoundingFrames;
using test::TempFilesLeft;
using test::WhenShown;

// Polls the condition every 5 ms for up to 20 s. It returns false on timeout, so an ASSERT reports
// a stalled sound instead of hanging.
bool WaitFor(const std::function<bool()>& condition) {
    const auto deadline = steady_clock::now() + seconds(20);
    while (!condition()) {
        if (steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(milliseconds(5));
    }
    return true;
}

size_t SizeOf(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // A file that is missing or cannot be read counts as size 0. This lets polling start before
    // the sound output has created its file.
    return ec ? 0 : static_cast<size_t>(size);
}

// A double click as the window system delivers it: a click, then the second press as a double click.
void DoubleClick(QAbstractItemView* list, QPoint at, Qt::KeyboardModifiers modifiers) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, modifiers, at);
}

// An uncompressed Flash header whose frame rectangle is `width` x `height` pixels.
std::vector<uint8_t> FlashHeader(int width, int height) {
    // The rectangle is written bit by bit, most significant bit first, after these eight fixed
    // bytes.
    std::vector<uint8_t> bytes = {'F', 'W', 'S', 6, 0, 0, 0, 0};
    // Each of the rectangle's four values takes n bits. Because values are width or height times
    // 20, 16 bits hold sizes up to 3276 pixels (65535 / 20).
    const unsigned n = 16;
    std::vector<bool> bits;
    auto put = [&](uint32_t value, unsigned count) {
        for (unsigned i = count; i-- > 0;) bits.push_back((value >> i) & 1u);
    };
    // A 5-bit count comes first, then the four n-bit values in the order 0, width, 0, height, each
    // times 20. For 320 x 240 these are 0, 6400, 0, 4800.
    put(n, 5);
    put(0, n);
    put(uint32_t(width) * 20, n);
    put(0, n);
    put(uint32_t(height) * 20, n);
    // 5 + 4 × 16 = 69 bits fill 9 bytes; the last byte holds 5 bits and is padded with three zero
    // bits.
    for (size_t i = 0; i < bits.size(); i += 8) {
        uint8_t b = 0;
        for (size_t j = 0; j < 8; ++j) b = uint8_t(b << 1 | (i + j < bits.size() && bits[i + j]));
        bytes.push_back(b);
    }
    // Sixteen zero bytes follow the rectangle.
    bytes.resize(bytes.size() + 16, 0);
    return bytes;
}

// The test plays go to a disk file (or to no device); the dialogs' output is this test's own.
class MediaDialogsTest : public ::testing::Test {
protected:
    BuilderServices& services() { return test_services_.services(); }
    BuilderSettings& settings() { return test_services_.settings(); }
    // The scene owns the new media. The raw pointer returned stays valid as long as the scene
    // lives.
    CMedia* AddMedia(MediaKind kind, const std::string& name, std::vector<uint8_t> bytes) {
        auto* media = static_cast<CMedia*>(scene.Append(std::make_unique<CMedia>()));
        media->kind = kind;
        media->display_name = name;
        media->data.assign(bytes.begin(), bytes.end());
        return media;
    }
    EditScene Scene() { return {&scene, {}}; }

    // folder is declared before test_services_, so it already exists when the config path inside
    // it is used to build the services.
    SoundFolder folder;
    TestServices test_services_{QString::fromStdString(folder.File("config"))};
    test::ScopedEnvironment env;
    test::RecordingNotifier notifier;
    DialogCommandEditor editor{test_services_.services()};
    ScopedEngineServices editing_{EngineServicesInForce().With(&editor)};
    CCommandList scene;
};

// 4410 noise frames at 44100 Hz are 100 ms of mono 16-bit sound. Everything the device writes goes
// to out.raw.
TEST_F(MediaDialogsTest, WavePlayWritesItsPcmAndEnablesStop) {
    const std::vector<uint8_t> pcm = test::NoisePcm(4410);  // 100 ms, never silent
    const std::string raw = folder.File("out.raw");
    {
        // The output lives only inside this block, so it has ended before the whole file is read
        // below.
        auto output = test::OpenDialogSoundOutput(services(), raw);
        CMedia media;
        const std::vector<uint8_t> wave = test::MakeWave(1, 2, 44100, 16, pcm);
        media.data.assign(wave.begin(), wave.end());
        media.display_name = "noise.wav";
        CMediaObjectDlg d(services(), media);
        d.show();
        // Stop is enabled only while a play is running.
        EXPECT_FALSE(d.stop_button()->isEnabled());
        EXPECT_TRUE(d.url_edit()->isEnabled());
        QTest::mouseClick(d.play_button(), Qt::LeftButton);
        EXPECT_TRUE(d.stop_button()->isEnabled());
        // The first sound of a process can follow a stretch of silence: wait for all of it to be heard,
        // then for more of the device's output, which must not repeat it.
        ASSERT_TRUE(WaitFor([&] { return SoundingFrames(test::ReadAll(raw)) >= 4410; }));
        // After the sound is heard, the test waits for 64 KiB more of device output. A count of
        // exactly 4410 sounding frames then proves the sound was not repeated.
        const size_t heard_at = SizeOf(raw);
        ASSERT_TRUE(WaitFor([&] { return SizeOf(raw) > heard_at + 65536; }));
    }
    const std::vector<uint8_t> written = test::ReadAll(raw);
    EXPECT_EQ(SoundingFrames(written), 4410u);
    // The PCM bytes must appear unchanged in the device output.
    EXPECT_NE(std::search(written.begin(), written.end(), pcm.begin(), pcm.end()), written.end());
}

// A wave sound that cannot play says why, and leaves Stop as it was.
TEST_F(MediaDialogsTest, WaveThatCannotPlaySaysWhy) {
    auto output = test::OpenDialogSoundOutput(services(), folder.File("out.raw"));
    std::vector<uint8_t> wave = test::MakeWave(1, 2, 44100, 16, test::NoisePcm(441));
    // Cutting the wave to 30 bytes makes Play fail. The one message starts with the fixed prefix
    // and goes on with a reason.
    wave.resize(30);  // cut inside the format chunk
    CMedia media;
    media.data.assign(wave.begin(), wave.end());
    media.display_name = "cut.wav";
    CMediaObjectDlg d(services(), media);
    d.show();
    QTest::mouseClick(d.play_button(), Qt::LeftButton);
    EXPECT_FALSE(d.stop_button()->isEnabled());
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_TRUE(notifier.messages[0].starts_with("This sound cannot be played:\n")) << notifier.messages[0];
    EXPECT_GT(notifier.messages[0].size(), std::string("This sound cannot be played:\n").size());
}

// A sound in another container than a wave (here Ogg Vorbis) is chosen as a sound and heard in the test.
TEST_F(MediaDialogsTest, AnOggSoundLoadsAsASoundAndPlaysInTheTest) {
    // ffmpeg writes half a second of a 440 Hz sine as Ogg Vorbis. The test fails when ffmpeg is
    // not installed.
    const std::string ogg = folder.File("song.ogg");
    ASSERT_TRUE(
        SoundFolder::Run("ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:duration=0.5 "
                         "-c:a libvorbis " +
                         ogg))
        << "ffmpeg is missing";
    const std::string raw = folder.File("out.raw");
    {
        auto output = test::OpenDialogSoundOutput(services(), raw);
        CMediaObjectDlg d{services(), CMedia()};
        d.show();
        d.LoadMediaFile(QString::fromStdString(ogg));
        EXPECT_EQ(d.name_edit()->text(), "song.ogg");
        // Loading the file takes its name from the file, and the dialog classes this container as
        // kMediaWave.
        EXPECT_EQ(d.media().kind, kMediaWave);
        QTest::mouseClick(d.play_button(), Qt::LeftButton);
        EXPECT_TRUE(d.stop_button()->isEnabled());
        // Half a second at 44100 Hz is 22050 frames; 9/10 of that, 19845 frames, is enough to
        // count as heard.
        ASSERT_TRUE(WaitFor([&] { return SoundingFrames(test::ReadAll(raw)) >= 22050 * 9 / 10; }));
    }
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(MediaDialogsTest, EveryWayOutEndsATestAtOnce) {
    // Sixty seconds of noise, so the sound is still playing when each way out is taken.
    const std::vector<uint8_t> wave = test::MakeWave(1, 2, 44100, 16, test::NoisePcm(44100 * 60));
    const struct {
        const char* name;
        std::function<void(CMediaObjectDlg&)> end;
    } ways[] = {
        {"Stop", [](CMediaObjectDlg& d) { QTest::mouseClick(d.stop_button(), Qt::LeftButton); }},
        {"OK", [](CMediaObjectDlg& d) { ClickOk(&d); }},
        {"Cancel", [](CMediaObjectDlg& d) { ClickCancel(&d); }},
        {"Escape", [](CMediaObjectDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close box", [](CMediaObjectDlg& d) { d.close(); }},
    };
    CMedia media;
    media.data.assign(wave.begin(), wave.end());
    media.display_name = "long.wav";
    // Each way out gets its own dialog, device file and trace. After ending, the last 32 KiB of
    // the device output must be silent.
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        const std::string raw = folder.File(std::string(way.name) + ".raw");
        {
            auto output = test::OpenDialogSoundOutput(services(), raw);
            CMediaObjectDlg d(services(), media);
            d.show();
            QTest::mouseClick(d.play_button(), Qt::LeftButton);
            // The first sound of a process can follow a stretch of silence: wait for it to be heard.
            ASSERT_TRUE(WaitFor([&] { return SoundingFrames(test::ReadAll(raw)) > 4096; }));
            way.end(d);
            EXPECT_FALSE(d.stop_button()->isEnabled());
            // Only Stop leaves the dialog on screen; OK, Cancel, Escape and the close box all hide
            // it.
            EXPECT_FALSE(way.name == std::string("Stop") ? !d.isVisible() : d.isVisible());
            // 64 KiB of further output is awaited, so the silent tail is written after the way
            // out, not before it.
            const size_t ended_at = SizeOf(raw);
            ASSERT_TRUE(WaitFor([&] { return SizeOf(raw) > ended_at + 65536; }));
        }
        const std::vector<uint8_t> written = test::ReadAll(raw);
        ASSERT_GT(written.size(), 32768u);
        const std::vector<uint8_t> tail(written.end() - 32768, written.end());
        EXPECT_EQ(SoundingFrames(tail), 0u);
    }
}

// No sound device: MP3 files are still accepted, and every test and way out goes on silently.
TEST_F(MediaDialogsTest, WithoutASoundDeviceMp3IsAcceptedAndTestsEndCleanly) {
    const std::string tone = folder.Mp3Tone("tone", 44100, 2, 0.5);
    ASSERT_FALSE(tone.empty()) << "sox or lame is missing";
    // An empty path opens the dialog's output with no file; the driver is then switched to one
    // that does not exist.
    auto output = test::OpenDialogSoundOutput(services(), "");
    // The MP3 check opens the process's output: on no device too.
    test::AudioEnv no_device("nosuchdriver");
    ASSERT_FALSE(output->has_device());
    CMedia media;
    {
        CMediaObjectDlg d(services(), media);
        d.show();
        // The URL field is disabled while the media has no data, and is enabled once a file has
        // loaded.
        EXPECT_FALSE(d.url_edit()->isEnabled());
        d.LoadMediaFile(QString::fromStdString(tone));
        EXPECT_TRUE(notifier.messages.empty());
        EXPECT_EQ(d.media().kind, kMediaMp3);
        EXPECT_EQ(d.name_edit()->text(), "tone.mp3");
        EXPECT_TRUE(d.url_edit()->isEnabled());
        // Play still enables Stop when there is no device, and OK still accepts.
        QTest::mouseClick(d.play_button(), Qt::LeftButton);
        EXPECT_TRUE(d.stop_button()->isEnabled());
        ClickOk(&d);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        // The media is copied out before the block ends and the dialog is destroyed.
        media.CopyFrom(d.media());
    }
    // The close box in the middle of a wave: nothing plays on from freed bytes.
    EXPECT_EQ(media.kind, kMediaMp3);
    auto wave = std::make_unique<CMedia>();
    const std::vector<uint8_t> bytes = test::MakeWave(1, 2, 44100, 16, test::NoisePcm(44100));
    wave->data.assign(bytes.begin(), bytes.end());
    auto dialog = std::make_unique<CMediaObjectDlg>(services(), *wave);
    dialog->show();
    QTest::mouseClick(dialog->play_button(), Qt::LeftButton);
    EXPECT_TRUE(dialog->stop_button()->isEnabled());
    // The dialog is closed and destroyed before the CMedia it was built on, while its play is
    // still running.
    dialog->close();
    dialog.reset();
    wave.reset();
    // Time for a sound that wrongly played on to read the freed bytes, which the sanitizer build reports.
    std::this_thread::sleep_for(milliseconds(100));
}

TEST_F(MediaDialogsTest, NewFileDuringAMidiTestStopsItAndDeletesItsFileFirst) {
    // The test fails when python3-midiutil is not installed.
    const std::string song = folder.MidiNote("song", 30);
    ASSERT_FALSE(song.empty()) << "python3-midiutil is missing";
    auto output = test::OpenDialogSoundOutput(services(), "");
    CMedia media;
    media.kind = kMediaMidi;
    media.display_name = "song.mid";
    const std::vector<uint8_t> bytes = SoundFolder::Read(song);
    media.data.assign(bytes.begin(), bytes.end());
    {
        CMediaObjectDlg d(services(), media);
        d.show();
        QTest::mouseClick(d.play_button(), Qt::LeftButton);
        EXPECT_TRUE(d.stop_button()->isEnabled());
        // A MIDI play needs one temporary file while it runs.
        EXPECT_EQ(TempFilesLeft(), 1u);
        EXPECT_EQ(d.tester().media().midi().GetMode(), kMciModePlay);
        // Both start with values the handler must overwrite. If the file dialog never opens, the
        // checks after the click fail.
        size_t files_at_dialog = 99;
        bool playing_at_dialog = true;
        QString title;
        // When the file dialog opens, the MIDI play has already stopped and its temporary file is
        // gone. The dialog has no preview; its first filter lists the supported kinds and its last
        // filter matches any file.
        WhenShown<CFileDialogEx>([&](CFileDialogEx* files) {
            files_at_dialog = TempFilesLeft();
            playing_at_dialog = d.tester().media().midi().GetMode() == kMciModePlay;
            title = files->windowTitle();
            EXPECT_FALSE(files->HasPreview());
            const QStringList filters = files->nameFilters();
            EXPECT_TRUE(filters.front().startsWith("All supported media files"));
            for (const char* pattern : {"*.mp4", "*.mkv", "*.webm", "*.ogg", "*.flac", "*.mov"})
                EXPECT_TRUE(filters.front().contains(pattern)) << pattern;
            EXPECT_EQ(filters.back(), "All Files (*.*) (*)");
            // Rejecting the file dialog keeps the current media, and Stop stays disabled.
            files->reject();
        });
        QTest::mouseClick(d.set_media_button(), Qt::LeftButton);
        EXPECT_EQ(title, "New Media");
        EXPECT_EQ(files_at_dialog, 0u);
        EXPECT_FALSE(playing_at_dialog);
        EXPECT_FALSE(d.stop_button()->isEnabled());
        // A test left playing when the dialog goes takes its file with it.
        QTest::mouseClick(d.play_button(), Qt::LeftButton);
        EXPECT_EQ(TempFilesLeft(), 1u);
    }
    EXPECT_EQ(TempFilesLeft(), 0u);
}

TEST_F(MediaDialogsTest, FailedLoadsKeepTheOldMedia) {
    auto output = test::OpenDialogSoundOutput(services(), "");
    const std::string bad = folder.File("bad.mp3");
    // 300 bytes: four set at the start and zeros after. The expected message below shows that the
    // dialog treats this file as MP3 and fails to decode it.
    std::vector<uint8_t> bytes(300, 0);
    bytes[0] = 0xFF, bytes[1] = 0xFB, bytes[2] = 0x90, bytes[3] = 0x44;
    std::ofstream(bad, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 300);
    CMedia media;
    media.kind = kMediaWave;
    media.display_name = "old.wav";
    // One hundred bytes of 7 make the old data easy to recognise after each failed load.
    media.data.assign(100, 7);
    CMediaObjectDlg d(services(), media);
    d.show();
    Retype(d.url_edit(), "http://host/old.wav");
    const std::string text = folder.File("notes.ogg");
    std::ofstream(text) << "not a sound";
    // A missing file, an MP3 that does not decode, and text named as Ogg. Each load fails without
    // changing the name, data, kind or typed URL.
    for (const std::string& path : {folder.File("missing.wav"), bad, text}) {
        SCOPED_TRACE(path);
        d.LoadMediaFile(QString::fromStdString(path));
        EXPECT_EQ(d.media().display_name, "old.wav");
        EXPECT_EQ(d.media().data.size(), 100u);
        EXPECT_EQ(d.media().kind, kMediaWave);
        EXPECT_EQ(d.name_edit()->text(), "old.wav");
        EXPECT_EQ(d.url_edit()->text(), "http://host/old.wav");
    }
    // Each says why, the file that cannot be read too.
    EXPECT_EQ(notifier.messages,
              (std::vector<std::string>{
                  folder.File("missing.wav") + "\nCannot be read data.",
                  "There was an error during decoding of MP3 file. ",
                  text + "\nThis is not a sound, video, MIDI or Flash file that can be played."}));
    // The URL typed before the failed loads is still stored on OK.
    ClickOk(&d);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.media().url, "http://host/old.wav");
}

// An empty URL is accepted. Otherwise the URL must end in the media name, letter case ignored, so
// "host/SOUND.WAV" passes while a trailing slash or another name fails.
TEST_F(MediaDialogsTest, UrlMustEndInTheMediaName) {
    auto output = test::OpenDialogSoundOutput(services(), "");
    const struct {
        const char* url;
        bool accepted;
    } rows[] = {
        {"", true},
        {"http://host/dir/sound.wav", true},
        {"host/SOUND.WAV", true},
        {"http://host/dir/other.wav", false},
        {"http://host/sound.wav/", false},
    };
    CMedia media;
    media.display_name = "sound.wav";
    media.data.assign(10, 1);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.url);
        notifier.messages.clear();
        // Each row gets a new dialog. A rejected OK leaves exactly one message and moves the focus
        // to the URL field.
        CMediaObjectDlg d(services(), media);
        d.show();
        Retype(d.url_edit(), r.url);
        ClickOk(&d);
        EXPECT_EQ(d.result() == QDialog::Accepted, r.accepted);
        if (r.accepted) {
            EXPECT_EQ(d.media().url, r.url);
            continue;
        }
        ASSERT_EQ(notifier.messages.size(), 1u);
        EXPECT_EQ(
            notifier.messages[0],
            "URL is not correct! Please use same object (image, media) name in local as in remote address.");
        EXPECT_EQ(d.focusWidget(), d.url_edit());
    }
}

TEST_F(MediaDialogsTest, VideoAndFlashPlayInThePreviewOrSayThatNoneIsThere) {
    auto output = test::OpenDialogSoundOutput(services(), "");
    CMedia video;
    video.kind = kMediaAvi;
    video.display_name = "clip.avi";
    video.data.assign(10, 1);
    CMediaObjectDlg d(services(), video);
    d.show();
    QTest::mouseClick(d.play_button(), Qt::LeftButton);
    // With no preview_media hook, Play on a video gives one message and Stop stays disabled.
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0],
              "This media cannot be previewed: the video and Flash player is not available.");
    EXPECT_FALSE(d.stop_button()->isEnabled());

    // The pointer is static so the hook lambda can reach it without a capture.
    static const CMedia* previewed = nullptr;
    services().preview_media = ([](BuilderServices&, const CMedia& media, QWidget*) {
        previewed = &media;
        return true;
    });
    // A double click on the icon plays as "&Play" does.
    QTest::mouseDClick(d.icon(), Qt::LeftButton);
    // The hook receives the dialog's own media. The dialog adds no message, and Stop is not
    // enabled for a preview.
    EXPECT_EQ(previewed, &d.media());
    EXPECT_EQ(notifier.messages.size(), 1u);
    EXPECT_FALSE(d.stop_button()->isEnabled());
}

TEST_F(MediaDialogsTest, PlayAndStopListsPickWithClicksAndDoubleClicks) {
    auto output = test::OpenDialogSoundOutput(services(), "");
    CMedia* one = AddMedia(kMediaWave, "one.wav", {1});
    CMedia* two = AddMedia(kMediaMp3, "two.mp3", {1});
    // A media with no name is listed as "?".
    AddMedia(kMediaFlash, "", {1});
    CPlay play;
    play.param.target = one;
    {
        CPlayCommandDlg d(services(), play.param, play, Scene());
        d.show();
        EXPECT_EQ(d.windowTitle(), "Play");
        EXPECT_EQ(d.media_label()->toolTip(), "Deselect - Ctrl+click");
        ObjectList* list = d.media_list();
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->RowText(2), "?");
        EXPECT_EQ(d.SelectedMedia(), one);
        const QPoint row1 = list->RowRect(1).center();
        // Ctrl+click on a row that is not selected clears the choice: before it, the selection was
        // "one", not row 1.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, row1);
        EXPECT_EQ(d.SelectedMedia(), nullptr);
        // Ctrl+double click only clears the choice here.
        DoubleClick(list, row1, Qt::ControlModifier);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.SelectedMedia(), nullptr);
        // A plain double click picks row 1 and accepts the dialog with "two" as the target.
        DoubleClick(list, row1, {});
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(d.param().target, two);
    }
    CStop stop;
    stop.param.target = two;
    CStopCommandDlg s(stop.param, stop, Scene());
    s.show();
    EXPECT_EQ(s.windowTitle(), "Stop");
    EXPECT_EQ(s.SelectedMedia(), two);
    ObjectList* list = s.media_list();
    // In the Stop dialog, a Ctrl+double click on row 0 while "two" is chosen accepts the dialog
    // with no target.
    DoubleClick(list, list->RowRect(0).center(), Qt::ControlModifier);
    EXPECT_EQ(s.result(), QDialog::Accepted);
    EXPECT_EQ(s.param().target, nullptr);
}

TEST_F(MediaDialogsTest, EditorStoresTheChosenTargetOrNone) {
    auto output = test::OpenDialogSoundOutput(services(), "");
    CMedia* one = AddMedia(kMediaWave, "one.wav", {1});
    CMedia* two = AddMedia(kMediaWave, "two.wav", {1});
    // The editor must know the scene before Edit, since the dialogs it opens list that scene's
    // media.
    editor.SetScene(Scene());
    auto* play = static_cast<CPlay*>(scene.Append(std::make_unique<CPlay>()));
    play->SetTarget(one);
    one->AddDependent(play);
    WhenShown<CPlayCommandDlg>([&](CPlayCommandDlg* d) {
        // Row 1 is "two", the second media appended.
        d->media_list()->SelectRow(1);
        ClickOk(d);
    });
    EXPECT_EQ(play->Edit(nullptr), IDOK);
    EXPECT_EQ(play->param.target, two);
    WhenShown<CPlayCommandDlg>([&](CPlayCommandDlg* d) {
        // Clearing the selection stores a null target.
        d->media_list()->clearSelection();
        ClickOk(d);
    });
    EXPECT_EQ(play->Edit(nullptr), IDOK);
    EXPECT_EQ(play->param.target, nullptr);
    // Cancel keeps the command as it was.
    auto* stop = static_cast<CStop*>(scene.Append(std::make_unique<CStop>()));
    WhenShown<CStopCommandDlg>([&](CStopCommandDlg* d) {
        // The row chosen here is dropped by Cancel, so the target stays null.
        d->media_list()->SelectRow(0);
        ClickCancel(d);
    });
    EXPECT_EQ(stop->Edit(nullptr), IDCANCEL);
    EXPECT_EQ(stop->param.target, nullptr);
}

TEST_F(MediaDialogsTest, PlayTestsWaveAndMp3OnTheSoundDevice) {
    const std::string tone = folder.Mp3Tone("tone", 44100, 2, 0.3);
    ASSERT_FALSE(tone.empty()) << "sox or lame is missing";
    const std::vector<uint8_t> pcm = test::NoisePcm(4410);
    AddMedia(kMediaWave, "noise.wav", test::MakeWave(1, 2, 44100, 16, pcm));
    AddMedia(kMediaMp3, "tone.mp3", SoundFolder::Read(tone));
    CPlay play;
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        const std::string raw = folder.File("test" + std::to_string(row) + ".raw");
        {
            auto output = test::OpenDialogSoundOutput(services(), raw);
            CPlayCommandDlg d(services(), play.param, play, Scene());
            d.show();
            // Without a chosen media "&Test" does nothing.
            QTest::mouseClick(d.test_button(), Qt::LeftButton);
            d.media_list()->SelectRow(row);
            QTest::mouseClick(d.test_button(), Qt::LeftButton);
            // The wave is 4410 frames long. For the 0.3 s MP3 the test asks only for 11025 frames
            // (0.25 s) before going on.
            const size_t whole = row == 0 ? 4410 : 44100 * 25 / 100;
            ASSERT_TRUE(WaitFor([&] { return SoundingFrames(test::ReadAll(raw)) >= whole; }));
            const size_t heard_at = SizeOf(raw);
            ASSERT_TRUE(WaitFor([&] { return SizeOf(raw) > heard_at + 65536; }));
            ClickOk(&d);
        }
        const std::vector<uint8_t> written = test::ReadAll(raw);
        if (row == 0) {
            EXPECT_EQ(SoundingFrames(written), 4410u);
            EXPECT_NE(std::search(written.begin(), written.end(), pcm.begin(), pcm.end()), written.end());
        } else {
            // 0.3 s of tone, give or take the decoder's padding.
            EXPECT_GE(SoundingFrames(written), 44100u * 25 / 100);
            EXPECT_LT(SoundingFrames(written), 44100u * 40 / 100);
        }
    }
}

TEST_F(MediaDialogsTest, SettingsOfAFlashMediaWithoutSizeShowTheMovieSize) {
    auto output = test::OpenDialogSoundOutput(services(), "");
    // The header gives the media a 320 x 240 frame. The Play parameters hold no size, so the
    // settings dialog starts from the movie size.
    AddMedia(kMediaFlash, "movie.swf", FlashHeader(320, 240));
    CPlay play;
    CPlayCommandDlg d(services(), play.param, play, Scene());
    d.show();
    d.media_list()->SelectRow(0);
    WhenShown<CPlaySettingsDlg>([](CPlaySettingsDlg* s) {
        EXPECT_EQ(s->width_edit()->text(), "320");
        EXPECT_EQ(s->height_edit()->text(), "240");
        EXPECT_TRUE(s->timer_box()->isEnabled());
        Retype(s->width_edit(), "100");
        Retype(s->height_edit(), "50");
        // The default size button puts back the movie's width of 320 after 100 was typed. The
        // retyped height of 200 is what OK stores.
        QTest::mouseClick(s->default_size_button(), Qt::LeftButton);
        EXPECT_EQ(s->width_edit()->text(), "320");
        Retype(s->height_edit(), "200");
        ClickOk(s);
    });
    QTest::mouseClick(d.settings_button(), Qt::LeftButton);
    EXPECT_EQ(d.param().wait.width, 320);
    EXPECT_EQ(d.param().wait.height, 200);
    // Once the settings dialog closes, OK is the default button again, not Settings.
    EXPECT_TRUE(d.ok_button()->isDefault());
    EXPECT_FALSE(d.settings_button()->isDefault());
}

}  // namespace
}  // namespace skenvara

// The media insert dialog and the sequence preview, playing through SDL's disk driver.
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "builder/controls/image_preview_ctrl.h"
#include "builder/dialogs/media/media_hosts.h"
#include "builder/wizard/pages/insert_sequence_dlgs.h"
#include "builder/wizard/pages/preview_sequence_dlg.h"
#include "platform/audio/sound_output.h"
#include "tests/builder/dialogs/dialog_sound_output.h"
#include "tests/builder/wizard/pages/pages_test_support.h"
#include "tests/platform/audio/audio_env.h"
#include "tests/support/builder_test_services.h"
#include "tests/support/sound_fixtures.h"

namespace skenvara::test {
namespace {

// Finds the child named "control" followed by the id; for example, 1433 gives "control1433". A
// missing control is recorded as a failure, and null is returned.
QWidget* Control(QWidget* root, int id) {
    QWidget* found = root->findChild<QWidget*>(QStringLiteral("control%1").arg(id));
    EXPECT_NE(found, nullptr) << "control " << id;
    return found;
}

// Builds a media object with the given name and kind. Its data defaults to two bytes, enough for
// tests that never play it.
std::unique_ptr<CMedia> Media(const std::string& name, MediaKind kind, std::vector<uint8_t> bytes = {1, 2}) {
    auto media = std::make_unique<CMedia>();
    media->display_name = name;
    media->kind = kind;
    media->data.assign(bytes.begin(), bytes.end());
    return media;
}

using InsertMediaTest = WizardPageTest;

// One media object of each kind is listed in the order pushed. Each row of the table selects the
// list row numbered by the kind's value and checks which position controls are enabled for it.
TEST_F(InsertMediaTest, PositionControlsFollowTheChosenMediaKind) {
    std::vector<std::unique_ptr<CMedia>> media;
    for (MediaKind kind : {kMediaWave, kMediaAvi, kMediaMp3, kMediaFlash, kMediaMidi})
        media.push_back(Media("m" + std::to_string(kind), kind));
    CWizardSequence settings(kSequenceImage);
    settings.MediaXMode = 5;  // X absolute, Y centred
    settings.MediaYMode = 1;
    CInsertMediaSequenceDlg d(services(), media, settings);
    d.show();
    // The template was built for images, yet the dialog's template reports the media kind.
    EXPECT_EQ(d.sequence_template().GetKind(), kSequenceMedia);
    struct Row {
        MediaKind kind;
        bool frames, radios, x_edit, y_edit;
    };
    const Row rows[] = {
        {kMediaWave, false, false, false, false},
        {kMediaAvi, true, false, true, true},  // video is always placed absolutely
        {kMediaMp3, false, false, false, false},
        {kMediaFlash, true, true, true, false},  // the edits follow their radios
        {kMediaMidi, false, false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        d.list()->setCurrentRow(r.kind);
        EXPECT_EQ(Control(&d, 1433)->isEnabled(), r.frames);
        for (int id : {1426, 1427, 1428, 1429}) EXPECT_EQ(Control(&d, id)->isEnabled(), r.radios) << id;
        EXPECT_EQ(Control(&d, 1146)->isEnabled(), r.x_edit);
        EXPECT_EQ(Control(&d, 1147)->isEnabled(), r.y_edit);
    }
    // On a Flash line the radios set the mode and the edit with it.
    d.list()->setCurrentRow(kMediaFlash);
    // Pressing 1429 and then 1426 on the Flash row leaves edit 1147 disabled. OK then accepts with
    // the Flash row chosen, and the stored modes are back at 5 and 1, as they began.
    Press(static_cast<QRadioButton*>(Control(&d, 1429)));
    Press(static_cast<QRadioButton*>(Control(&d, 1426)));
    EXPECT_FALSE(Control(&d, 1147)->isEnabled());
    QTest::mouseClick(static_cast<QPushButton*>(Control(&d, 1)), Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.chosen(), (std::vector<int>{kMediaFlash}));
    EXPECT_EQ(d.sequence_template().MediaXMode, 5);
    EXPECT_EQ(d.sequence_template().MediaYMode, 1);
}

class SoundingInsertTest : public WizardPageTest {
protected:
    // The dialog output is removed from the services before the base class tears down, so nothing
    // is left pointing at an output that no longer exists.
    void TearDown() override {
        services().dialog_sound_output = nullptr;
        WizardPageTest::TearDown();
    }
    SoundFolder folder;
};

// Button 1141 starts the 3 s tone. The test waits until 4410 sounding frames, a tenth of a second
// at 44100 Hz, reach the raw output. Cancel (control 2) must then reject the dialog with nothing
// chosen.
TEST_F(SoundingInsertTest, CancelWhileAnMp3PlaysStopsItAndMakesNothing) {
    const std::string tone = folder.Mp3Tone("tone", 44100, 2, 3.0);
    ASSERT_FALSE(tone.empty()) << "sox or lame is missing";
    std::vector<std::unique_ptr<CMedia>> media;
    media.push_back(Media("tone.mp3", kMediaMp3, SoundFolder::Read(tone)));
    const std::string raw = folder.File("out.raw");
    auto output = OpenDialogSoundOutput(services(), raw);
    CWizardSequence settings(kSequenceMedia);
    CInsertMediaSequenceDlg d(services(), media, settings);
    d.show();
    QTest::mouseClick(static_cast<QPushButton*>(Control(&d, 1141)), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return SoundingFrames(ReadAll(raw)) >= 4410; }, 20000));
    QTest::mouseClick(static_cast<QPushButton*>(Control(&d, 2)), Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_TRUE(d.chosen().empty());
    // A second of output after the stop: the 3 s tone is far from over, so it has stopped.
    const size_t heard = ReadAll(raw).size();
    // The raw output must grow by a further second, 44100 × 4 bytes by the comment above. Then
    // fewer than two seconds of sounding frames in total show that the tone stopped well before
    // its 3 s end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadAll(raw).size() > heard + 44100 * 4; }, 20000));
    EXPECT_LT(SoundingFrames(ReadAll(raw)), 44100u * 2);
}

// Playing the MIDI song writes one temporary file, and Stop (1356) must end playback and delete
// that file. Playing again and then pressing OK must also stop the song and delete its file.
TEST_F(SoundingInsertTest, PreviewPlaysMidiOnTheMidiDeviceAndStopDeletesItsFile) {
    const std::string song = folder.MidiNote("song", 30);
    ASSERT_FALSE(song.empty()) << "python3-midiutil is missing";
    auto output = OpenDialogSoundOutput(services(), folder.File("midi.raw"));
    CMedia media;
    media.kind = kMediaMidi;
    media.display_name = "song.mid";
    const std::vector<uint8_t> bytes = SoundFolder::Read(song);
    media.data.assign(bytes.begin(), bytes.end());
    // Counted before the dialog exists, so each later check compares against the files left before
    // the test began.
    const size_t before = TempFilesLeft();
    {
        CPreviewSequenceDlg d(services(), nullptr, &media);
        d.show();
        auto* test = static_cast<QPushButton*>(Control(&d, 1141));
        QTest::mouseClick(test, Qt::LeftButton);
        EXPECT_EQ(d.tester().media().midi().GetMode(), kMciModePlay);
        EXPECT_EQ(TempFilesLeft(), before + 1);
        QTest::mouseClick(static_cast<QPushButton*>(Control(&d, 1356)), Qt::LeftButton);
        EXPECT_NE(d.tester().media().midi().GetMode(), kMciModePlay);
        EXPECT_EQ(TempFilesLeft(), before);
        QTest::mouseClick(test, Qt::LeftButton);
        QTest::mouseClick(static_cast<QPushButton*>(Control(&d, 1)), Qt::LeftButton);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(TempFilesLeft(), before) << "OK stops the song and takes its file";
    }
}

using PreviewSequenceTest = WizardPageTest;

// A 40 × 30 red PNG is built in memory and handed to the preview. It must show "40 x 30" and a red
// pixel, write no temporary file, and keep Test disabled because there is no media.
TEST_F(PreviewSequenceTest, ShowsAnImageDecodedFromMemory) {
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    CImageText image;
    image.display_name = "red.png";
    image.image.assign(png.begin(), png.end());
    const size_t temp_files = TempFilesLeft();

    CPreviewSequenceDlg d(services(), &image, nullptr);
    d.show();
    EXPECT_EQ(d.windowModality(), Qt::ApplicationModal);
    EXPECT_FALSE(Control(&d, 1141)->isEnabled()) << "nothing to test without a media";
    EXPECT_EQ(static_cast<QLabel*>(Control(&d, 1170))->text(), "40 x 30");
    EXPECT_EQ(d.preview()->picture().pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(TempFilesLeft(), temp_files);
    EXPECT_TRUE(image.thumbnail.empty()) << "the sequence's own object is not changed";
}

}  // namespace
}  // namespace skenvara::test

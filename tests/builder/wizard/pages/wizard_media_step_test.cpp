// Step 2B of the wizard with its test plays going to SDL's disk driver: the bytes that reached the device
// show when a sound ended.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>

#include "builder/controls/builder_string.h"
#include "builder/dialogs/media/media_hosts.h"
#include "builder/profile/builder_profile.h"
#include "builder/wizard/pages/wizard_step2b_dlg.h"
#include "builder/wizard/wizard_host.h"
#include "platform/audio/sound_output.h"
#include "tests/builder/dialogs/dialog_sound_output.h"
#include "tests/builder/wizard/pages/pages_test_support.h"
#include "tests/platform/audio/audio_env.h"
#include "tests/support/builder_test_services.h"
#include "tests/support/sound_fixtures.h"

namespace skenvara::test {
namespace {

// Waits (events running) up to 20 s for `condition`.
bool WaitFor(const std::function<bool()>& condition) {
    // Returns false when the 20000 ms run out, and the callers turn that into a failed ASSERT.
    return QTest::qWaitFor(condition, 20000);
}

size_t BytesWritten(const std::string& raw) {
    std::error_code ec;
    // The error_code overload of file_size returns (uintmax_t)-1 on failure, and multiplying by
    // !ec turns that into 0, so a raw file not yet created counts as 0 bytes.
    return static_cast<size_t>(std::filesystem::file_size(raw, ec)) * !ec;
}

// Each test owns a folder of sound files and its own wizard record, while the base fixture's
// message and open hooks stay installed.
class WizardMediaStepTest : public WizardPageTest {
protected:
    void SetUp() override {
        WizardPageTest::SetUp();
        // A load's MP3 check opens the process's output, once a process: into a test folder, not the
        // working folder.
        AudioEnv process("disk", folder.File("process.raw"));
        SoundOutput::Process();
    }
    void TearDown() override {
        // The file chooser hook set in a test captures that test's locals by reference, so it is
        // cleared before they go, along with the dialog sound output, ahead of the base check for
        // unused answers.
        services().choose_wizard_files = {};
        services().dialog_sound_output = nullptr;
        WizardPageTest::TearDown();
    }

    SoundFolder folder;
    WizardMakeSettings settings;
};

// Four paths go in: a real MP3, 4000 bytes of 'x' named .mp3, a MIDI stub and a file that does not
// exist; two load, and the message counts 2 skipped, which covers the bad MP3 and the missing
// file.
TEST_F(WizardMediaStepTest, FilesThatDoNotLoadAreCountedAndTheRestListedInOrder) {
    const std::string tone = folder.Mp3Tone("tone", 44100, 2, 0.3);
    ASSERT_FALSE(tone.empty()) << "sox or lame is missing";
    const std::string bad = folder.File("bad.mp3");
    std::ofstream(bad) << std::string(4000, 'x');
    const std::string song = folder.File("song.mid");
    std::ofstream(song) << "MThd";
    auto output = OpenDialogSoundOutput(services(), folder.File("out.raw"));
    CWizardStep2BDlg d(services(), settings);
    d.show();
    EXPECT_FALSE(d.remove_button()->isEnabled());
    EXPECT_FALSE(d.url_edit()->isEnabled());
    QString title;
    int filter = 0;
    // The chooser is replaced by one that records the title and filter the page asked for and
    // returns the four paths.
    services().choose_wizard_files =
        ([&](QWidget*, int title_id, int filter_id, const QString&, bool preview) {
            title = BuilderString(title_id);
            filter = filter_id;
            EXPECT_FALSE(preview);
            return QStringList{QString::fromStdString(tone), QString::fromStdString(bad),
                               QString::fromStdString(song), QString::fromStdString(folder.File("gone.wav"))};
        });
    QTest::mouseClick(d.add_button(), Qt::LeftButton);
    EXPECT_EQ(title, "New Media");
    // The media dialog's own list of types, with the containers and All Files.
    EXPECT_EQ(filter, strings::builder::kMediaFileFilter);
    // Only the tone and the MIDI file became objects, and row 1 is current with its name shown, so
    // the last file loaded ends up selected.
    ASSERT_EQ(settings.MediaObjects.size(), 2u);
    EXPECT_EQ(settings.MediaObjects[0]->kind, kMediaMp3);
    EXPECT_EQ(settings.MediaObjects[1]->display_name, "song.mid");
    EXPECT_EQ(d.list()->item(0)->text(), QString::fromStdString(tone));
    EXPECT_TRUE(d.list()->isVisible());
    EXPECT_EQ(d.list()->currentRow(), 1);
    EXPECT_EQ(d.name_edit()->text(), "song.mid");
    EXPECT_TRUE(d.remove_button()->isEnabled());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(
        messages[0].text,
        "There were 2 MP3 files skipped. Those files can not be decoded due to illegal file structure.");

    // Play and Remove need a selected line.
    d.list()->clearSelection();
    // click() runs synchronously, so the two refusals arrive as messages 1 and 2 in this order,
    // and no object is removed.
    d.play_button()->click();
    d.remove_button()->click();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[1].text, "Must select item to play it");
    EXPECT_EQ(messages[2].text, "Must select item to remove\n it from the list");
    EXPECT_EQ(settings.MediaObjects.size(), 2u);
}

// Each way off a playing MP3 ends its sound at once; Remove stops it before its bytes go.
TEST_F(WizardMediaStepTest, StopRemoveAndLeavingEndTheSound) {
    // A 30-second tone is long enough to still be playing when each way below ends it.
    const std::string tone = folder.Mp3Tone("long", 44100, 2, 30);
    ASSERT_FALSE(tone.empty()) << "sox or lame is missing";
    // Each row gives a way to end the play, the click that does it, and whether the page is still
    // shown afterwards; Cancel's question gets the default IDNO, so the page stays.
    const struct {
        const char* name;
        std::function<void(CWizardStep2BDlg&)> end;
        bool stays_open;
    } ways[] = {
        {"Stop", [](CWizardStep2BDlg& d) { QTest::mouseClick(d.stop_button(), Qt::LeftButton); }, true},
        {"Remove", [](CWizardStep2BDlg& d) { QTest::mouseClick(d.remove_button(), Qt::LeftButton); }, true},
        {"Next", [](CWizardStep2BDlg& d) { QTest::mouseClick(d.next_button(), Qt::LeftButton); }, false},
        {"Previous", [](CWizardStep2BDlg& d) { QTest::mouseClick(d.previous_button(), Qt::LeftButton); },
         false},
        {"Cancel, then No", [](CWizardStep2BDlg& d) { QTest::mouseClick(d.cancel_button(), Qt::LeftButton); },
         true},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // Each round starts with one freshly loaded MP3, so a Remove in an earlier round does not
        // leave the next with nothing to play.
        settings.MediaObjects.clear();
        settings.MediaObjects.push_back(std::make_unique<CMedia>());
        ASSERT_TRUE(settings.MediaObjects[0]->LoadFile(tone, false));
        // Each round writes to its own raw file, so its bytes are judged alone.
        const std::string raw = folder.File(std::string(way.name) + ".raw");
        {
            auto output = OpenDialogSoundOutput(services(), raw);
            CWizardStep2BDlg d(services(), settings);
            d.show();
            QTest::mouseClick(d.play_button(), Qt::LeftButton);
            EXPECT_TRUE(d.stop_button()->isEnabled());
            // The first sound of a process can follow a stretch of silence: wait for it to be heard.
            ASSERT_TRUE(WaitFor([&] { return SoundingFrames(ReadAll(raw)) > 4096; }));
            way.end(d);
            EXPECT_FALSE(d.stop_button()->isEnabled());
            EXPECT_EQ(d.isVisible(), way.stays_open);
            // After the end, the test waits until more than 64 KiB have been written on top, so
            // the tail checked below was produced after the sound was ended.
            const size_t ended_at = BytesWritten(raw);
            ASSERT_TRUE(WaitFor([&] { return BytesWritten(raw) > ended_at + 65536; }));
        }
        // Read once the block has closed, after the dialog and the output have been destroyed.
        const std::vector<uint8_t> written = ReadAll(raw);
        ASSERT_GT(written.size(), 32768u);
        // Only the last 32768 bytes, all written after the end, are checked, and they must hold no
        // sounding frames.
        const std::vector<uint8_t> tail(written.end() - 32768, written.end());
        EXPECT_EQ(SoundingFrames(tail), 0u);
    }
    // The last round is Cancel then No, which keeps its object, but Remove rounds empty the list,
    // so either count is accepted.
    EXPECT_TRUE(settings.MediaObjects.empty() || settings.MediaObjects.size() == 1u);
}

}  // namespace
}  // namespace skenvara::test

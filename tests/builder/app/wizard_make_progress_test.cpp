// The sequence wizard's make through the builder's wizard host on the offscreen platform: the file steps
// run beside the user-interface thread under the Make progress window, which paints as they report and
// takes Cancel; a cancelled make leaves no file of its own and nothing after it runs.
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

#include "builder/app/frame_wizard_host.h"
#include "builder/profile/builder_profile.h"
#include "make/custom_art.h"
#include "tests/builder/app/wizard_host_fixture.h"
#include "tests/builder/wizard/wizard_test_host.h"

namespace skenvara::test {
namespace {

class WizardMakeProgressTest : public WizardHostTest {
protected:
    void SetUp() override {
        WizardHostTest::SetUp();
        for (const char* sub : {"home", "data", "out"}) ASSERT_TRUE(QDir().mkpath(Path(sub)));
        home_ = std::make_unique<EnvValue>("HOME", Path("home").toUtf8());
        data_ = std::make_unique<EnvValue>("XDG_DATA_HOME", Path("data").toUtf8());
        frame->SceneView()->make_hooks().open_upload_dialog = [this](const std::vector<std::string>&) {
            ++uploads;
        };
    }
    void TearDown() override {
        data_.reset();
        home_.reset();
        WizardHostTest::TearDown();
    }

    // The wizard from step 1 to a make of the screen saver, its installer and the Internet files, installed
    // and uploaded, into "out".
    int RunWizard() {
        const std::string out = Path("out").toStdString();
        ScriptedPages pages({
            {"1", kWizardNext,
             [](WizardMakeSettings& s, WizardSequenceList&) {
                 s.UseImages = 0;
                 s.UseTexts = 1;
             }},
            {"2C", kWizardNext},
            {"3", kWizardNext,
             [](WizardMakeSettings&, WizardSequenceList& l) { l.push_back(TextSequence("Hello there")); }},
            {"make", kWizardNext,
             [out](WizardMakeSettings& s, WizardSequenceList&) {
                 s.file_name = "Wizard_1";
                 s.local_folder = out;
                 s.ss_type = 0;
                 s.url = "www.example.com/savers";
                 s.generate_scr = s.generate_exe = s.generate_src = true;
                 s.install = s.upload = true;
             }},
        });
        FrameWizardHost host(services(), *frame);
        return CWizardController(host, &pages).Run(Path("wizard/").toStdString());
    }
    QStringList Made() const {
        return QDir(Path("out"))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    int uploads = 0;  // the upload dialog's runs

private:
    std::unique_ptr<EnvValue> home_, data_;
};

TEST_F(WizardMakeProgressTest, TheProgressWindowPaintsWhileTheFilesAreMadeAndCancelStopsThem) {
    {
        PaintedProgress painted;
        ASSERT_EQ(RunWizard(), 1) << (messages.empty() ? "" : messages[0].toStdString());
        EXPECT_TRUE(painted.Painted(QStringLiteral("Creating Installer data file")))
            << painted.statuses.size();
        EXPECT_NE(std::find(painted.bar.begin(), painted.bar.end(), 20), painted.bar.end());
        EXPECT_TRUE(Made().contains(QStringLiteral("Wizard_1.scr")));
        EXPECT_TRUE(Made().contains(QStringLiteral("Wizard_1.run")));
        EXPECT_EQ(finished.size(), 1u);
        EXPECT_EQ(uploads, 1);
        EXPECT_EQ(ShownProgressWindow(), nullptr);
    }

    // A logo that is no bitmap: the screen saver file's third step says so and waits for the answer, with
    // the progress window up and taking input; Cancel is pressed there, and the make stops at its next step.
    QDir(Path("out")).removeRecursively();
    QDir(Path("home")).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(Path("home")));
    ASSERT_TRUE(QDir().mkpath(Path("data/skenvara")));
    WriteBytes(QString::fromStdString(CustomLogoPath()), {1, 2, 3});
    WriteProfileInt(settings(), "Settings", "CustomImage", 1);
    messages.clear();
    bool asked = false;
    services_.services().message_box = [&](const QString& text, MessageIcon, MessageButtons) {
        messages.push_back(text);
        QPushButton* cancel = ExpectProgressCancelAt(QStringLiteral("Creating SCR data file, step 3..."));
        if (cancel) QTest::mouseClick(cancel, Qt::LeftButton);
        asked = cancel != nullptr;
        return IDOK;
    };
    EXPECT_EQ(RunWizard(), 0);
    EXPECT_TRUE(asked);
    EXPECT_EQ(messages.size(), 1u);  // the logo's, and nothing about the cancelled make
    EXPECT_EQ(ShownProgressWindow(), nullptr);
    // The saved scene stays; no file of the make, whole or partial, is there.
    EXPECT_EQ(Made().join(QLatin1Char(' ')).toStdString(), "Wizard_1.vdq");
    EXPECT_EQ(finished.size(), 1u);  // the first run's
    EXPECT_EQ(uploads, 1);
    EXPECT_FALSE(QFileInfo::exists(Path("home/.xscreensaver")));
}

}  // namespace
}  // namespace skenvara::test

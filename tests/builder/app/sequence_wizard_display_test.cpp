// The sequence wizard as a user meets it on a real X server (a private Xvfb): Ctrl+W on the main window,
// five pictures of a folder and one text, every picture and the text made into sequences, "Preview SS"
// played, then "&Finish/Make" into a real screen saver file made with the carried programs, which is run
// into a window as a screen saver daemon runs it. Screenshots of every page are written beside the test.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <algorithm>

#include "builder/app/frame_wizard_host.h"
#include "builder/controls/frame_prompts.h"
#include "builder/frame/make_dlg.h"
#include "builder/frame/make_driver.h"
#include "builder/frame/make_finished_dlg.h"
#include "builder/wizard/pages/insert_sequence_dlgs.h"
#include "builder/wizard/pages/wizard_property_pages.h"
#include "builder/wizard/pages/wizard_step1_dlg.h"
#include "builder/wizard/pages/wizard_step2a_dlg.h"
#include "builder/wizard/pages/wizard_step2c_dlg.h"
#include "builder/wizard/pages/wizard_step3_dlg.h"
#include "platform/imaging/image_io.h"
#include "tests/builder/app/builder_display_fixture.h"
#include "tests/builder/dialogs/dialog_test_support.h"
#include "tests/runtime/app/saver_process.h"
#include "tests/support/builder_test_services.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with C++ names.
#include <X11/Xlib.h>

namespace skenvara::test {
namespace {

// A named solid colour. The name plus ".jpg" becomes the picture's file name. Its digit prefix
// makes name order the same as array order, and the expected scene lines below rely on that order.
struct Colour {
    const char* name;
    int r, g, b;
};
// Saturated colours far apart, so that a JPEG's small errors never make one look like another.
constexpr Colour kColours[] = {
    {"1_red", 220, 20, 20},    {"2_green", 20, 200, 20},   {"3_blue", 20, 20, 220},
    {"4_yellow", 230, 220, 0}, {"5_magenta", 210, 0, 210},
};

// Writes a 320 x 240 JPEG of one colour at quality 95. A failed save is recorded as a failure
// naming the path, and the test goes on.
void WriteSolidPicture(const QString& path, const Colour& c) {
    PixelImage image;
    image.width = 320;
    image.height = 240;
    // Three bytes per pixel: 320 * 240 * 3 = 230400 bytes. The size_t cast makes the product a
    // size_t.
    image.pixels.resize(size_t(image.width) * image.height * 3);
    for (size_t i = 0; i < image.pixels.size(); i += 3) {
        // Blue, green, red: the byte order of the decoded pictures.
        image.pixels[i] = uint8_t(c.b);
        image.pixels[i + 1] = uint8_t(c.g);
        image.pixels[i + 2] = uint8_t(c.r);
    }
    EXPECT_TRUE(SaveJpegFile(path.toStdString(), image.View(), {.quality = 95})) << path.toStdString();
}

// True when each channel differs from the colour by less than 40. For example, a seen RGB(200, 35,
// 10) is near 1_red (220, 20, 20), since the differences are 20, 15 and 10.
bool Near(QRgb seen, const Colour& c) {
    return std::abs(qRed(seen) - c.r) < 40 && std::abs(qGreen(seen) - c.g) < 40 &&
           std::abs(qBlue(seen) - c.b) < 40;
}

// True once the pixel is near any of the five colours, so a black or not yet drawn frame keeps the
// polling loops waiting. It does not say which picture is shown.
bool ShowsAPicture(QRgb seen) {
    return std::any_of(std::begin(kColours), std::end(kColours),
                       [seen](const Colour& c) { return Near(seen, c); });
}

// A missing or unreadable file gives an empty array, which the checks below treat as a failure.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Finds a dialog's child by its object name, "control" followed by the number: id 4 gives
// "control4". A missing child records a failure and yields null.
template <class T = QPushButton>
T* Control(QWidget* dialog, int id) {
    T* control = dialog->findChild<T*>(QStringLiteral("control%1").arg(id));
    if (!control) ADD_FAILURE() << "no control " << id;
    return control;
}

// Prepares a folder of five pictures and an output folder in the scratch area. It answers the
// folder chooser and message boxes without a user, and routes the frame's wizard request to
// RunSequenceWizard so that the test can read its result.
class SequenceWizardDisplay : public BuilderDisplayTest {
protected:
    void SetUp() override {
        BuilderDisplayTest::SetUp();
        pictures_ = scratch().filePath(QStringLiteral("pictures"));
        out_ = scratch().filePath(QStringLiteral("made"));
        ASSERT_TRUE(QDir().mkpath(pictures_));
        ASSERT_TRUE(QDir().mkpath(out_));
        // One JPEG per colour, e.g. pictures/1_red.jpg. The stubbed folder chooser below hands
        // this folder to the wizard.
        for (const Colour& c : kColours)
            WriteSolidPicture(pictures_ + QLatin1Char('/') + QLatin1String(c.name) + QStringLiteral(".jpg"),
                              c);
        // Puts the wizard's own folder in the scratch area. The check near the end, that
        // wizard-preview.vdq is gone, looks there.
        WriteProfileString(settings(), QStringLiteral("Settings"), QStringLiteral("WizardPath"),
                           scratch().filePath(QStringLiteral("wizard")));
        // Always answers with the pictures folder, whatever title or start folder is asked for, so
        // "add folder" on step 2A finds all five pictures.
        services().choose_wizard_folder =
            ([this](QWidget*, const QString&, const QString&) { return pictures_; });
        // Questions are agreed to, other messages acknowledged; all are recorded.
        services().message_box = ([this](const QString& text, MessageIcon, MessageButtons buttons) {
            messages_ << text;
            // Yes for a yes/no question, OK otherwise. The test later expects exactly one recorded
            // message.
            return buttons == MessageButtons::YesNo ? IDYES : IDOK;
        });
        // The make step is given the carried runtime and installer programs, so the screen saver
        // it makes can be run at the end of the test.
        MakeHooks& hooks = frame().SceneView()->make_hooks();
        hooks.runtime_program = SKENVARA_CARRIED_RUNTIME;
        hooks.installer_program = SKENVARA_CARRIED_INSTALLER;
        // As the program wires it.
        QObject::connect(&frame(), &CMainFrame::wizardRequested, &frame(),
                         [this] { wizard_result_ = RunSequenceWizard(services(), frame()); });
        frame().UpdateCommandUI();
    }

    // Both callbacks capture this fixture, so they are cleared before the base teardown runs.
    void TearDown() override {
        services().message_box = {};
        services().choose_wizard_folder = {};
        BuilderDisplayTest::TearDown();
    }

    QString pictures_;
    QString out_;
    QStringList messages_;
    int wizard_result_ = -1;
};

// Ctrl+W is sent to the frame, so the frame must be the active window first. The test waits up to
// 30 s for that.
TEST_F(SequenceWizardDisplay, CtrlWPicturesAndTextPreviewAndMakeAScreenSaver) {
    ShowFrame();
    frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame(), 30000));

    // Counts six pages: steps 1, 2A, 2C and 3, the make dialog and the finished dialog. The insert
    // dialogs and the preview are not counted.
    int pages_seen = 0;
    // 0 is black, which ShowsAPicture rejects, so the preview poll starts by waiting.
    QRgb preview_centre = 0;
    QStringList step3_lines;
    QString finished_folder;
    // Each handler is set before the click that opens its page, and inside it sets the handler for
    // the next page. The whole wizard is walked from within the Ctrl+W key press near the end, and
    // the checks after each click rely on the page having been handled by then.
    WhenShown<CWizardStep1Dlg>([&](CWizardStep1Dlg* step1) {
        ++pages_seen;
        EXPECT_TRUE(step1->images_box()->isChecked());
        // With texts ticked as well as images, the wizard is expected to show the picture page 2A
        // and then the text page 2C.
        Press(step1->texts_box());
        EXPECT_TRUE(step1->texts_box()->isChecked());
        Shoot(*step1, QStringLiteral("wizard_step1.png"));

        WhenShown<CWizardStep2ADlg>([&](CWizardStep2ADlg* step2a) {
            ++pages_seen;
            // Add folder asks the stubbed chooser, which answers with the pictures folder, so all
            // five JPEGs are listed.
            QTest::mouseClick(step2a->add_folder_button(), Qt::LeftButton);
            EXPECT_EQ(step2a->list()->count(), 5);
            Shoot(*step2a, QStringLiteral("wizard_step2a_pictures.png"));

            WhenShown<CWizardStep2CDlg>([&](CWizardStep2CDlg* step2c) {
                ++pages_seen;
                step2c->text_edit()->setFocus();
                // This text later appears in the scene lines cut to "Hello f...".
                QTest::keyClicks(step2c->text_edit(), QStringLiteral("Hello from the wizard"));
                Shoot(*step2c, QStringLiteral("wizard_step2c_text.png"));

                WhenShown<CWizardStep3Dlg>([&](CWizardStep3Dlg* step3) {
                    ++pages_seen;
                    // The sheet should hold the image page at tab 0 and the text page at tab 1,
                    // one page for each kind ticked on step 1.
                    auto* image_page = qobject_cast<CWizardPropertyPage*>(step3->sheet()->widget(0));
                    auto* text_page = qobject_cast<CWizardPropertyPage*>(step3->sheet()->widget(1));
                    if (step3->sheet()->count() != 2 || !image_page || !text_page) {
                        // Leaves the wizard (the question is agreed to) rather than hang on its page.
                        ADD_FAILURE() << "step 3 lacks its image and text pages";
                        step3->reject();
                        return;
                    }

                    // The image page's add button opens this dialog. After that click returns,
                    // step 3's list is expected to hold five lines, one per picture.
                    WhenShown<CInsertImageSequenceDlg>([&](CInsertImageSequenceDlg* insert) {
                        EXPECT_EQ(insert->list()->count(), 5);
                        Shoot(*insert, QStringLiteral("wizard_insert_images.png"));
                        QTest::mouseClick(Control(insert, 1322), Qt::LeftButton);
                    });
                    QTest::mouseClick(image_page->add_button(), Qt::LeftButton);
                    EXPECT_EQ(step3->list()->count(), 5);

                    // The text page is made current before its add button is clicked.
                    step3->sheet()->setCurrentIndex(1);
                    WhenShown<CInsertTextSequenceDlg>([&](CInsertTextSequenceDlg* insert) {
                        // One text was typed on step 2C, so exactly one entry is offered.
                        EXPECT_EQ(insert->list()->count(), 1);
                        Shoot(*insert, QStringLiteral("wizard_insert_text.png"));
                        QTest::mouseClick(Control(insert, 1), Qt::LeftButton);
                    });
                    QTest::mouseClick(text_page->add_button(), Qt::LeftButton);
                    // Collects step 3's lines: five pictures plus the text makes the six checked
                    // at the end.
                    for (int row = 0; row < step3->list()->count(); ++row)
                        step3_lines << step3->list()->item(row)->text();
                    Shoot(*step3, QStringLiteral("wizard_step3_list.png"));

                    // "Preview SS": the frame's preview plays the generated scene, as a scene of its own.
                    const std::string open_path = doc().GetPathName();
                    const QStringList recent = frame().recent_files();
                    QTest::mouseClick(Control(step3, 4), Qt::LeftButton);
                    EXPECT_EQ(doc().GetPathName(), open_path);
                    EXPECT_EQ(frame().recent_files(), recent);
                    CClientTestWnd* preview = frame().Preview();
                    if (!preview) {
                        ADD_FAILURE() << "Preview SS opened no preview";
                    } else {
                        EXPECT_TRUE(QTest::qWaitForWindowExposed(preview, 30000));
                        // Starts the player only if the preview has not started one itself.
                        if (!preview->player()) preview->Go();
                        // The first picture that the centre shows must be the first one: waiting for
                        // the first colour alone would also be met by a later picture.
                        const QPoint centre(preview->width() / 2, preview->height() / 2);
                        // Polls every 20 ms, up to 250 times (at least 5 s), until the centre
                        // shows any of the five colours.
                        for (int i = 0; i < 250 && !ShowsAPicture(preview_centre); ++i) {
                            QTest::qWait(20);
                            preview_centre =
                                preview->screen()->grabWindow(preview->winId()).toImage().pixel(centre);
                        }
                        Shoot(*preview, QStringLiteral("wizard_preview_ss.png"));
                        CloseWithEscape(preview);
                    }

                    // The make dialog opens from step 3's control 1354, clicked below. Its handler
                    // sets the options, names the output Colours in the made folder, and makes.
                    WhenShown<CMakeDlg>([&](CMakeDlg* make) {
                        ++pages_seen;
                        Press(Control<QRadioButton>(make, 1002));
                        // Each box is pressed only when its state differs from the one wanted, so
                        // 1003 ends on and 1004 and 1005 off whatever their starting state.
                        for (const auto& [id, on] : {std::pair{1003, true}, {1004, false}, {1005, false}}) {
                            auto* box = Control<QCheckBox>(make, id);
                            if (box && box->isChecked() != on) Press(box);
                        }
                        // Box 1013 is cleared in the same way, only if it starts ticked.
                        if (auto* install = Control<QCheckBox>(make, 1013); install && install->isChecked())
                            Press(install);
                        // These two fields give the names Colours.scr and Colours.vdq in the made
                        // folder, both checked after the wizard.
                        Retype(Control<QLineEdit>(make, 1009), QStringLiteral("Colours"));
                        Retype(Control<QLineEdit>(make, 1010), out_);
                        Shoot(*make, QStringLiteral("wizard_make_dialog.png"));

                        // Records the folder the finished dialog reports, expected to be the
                        // output folder, then closes the dialog.
                        WhenShown<CMakeFinishedDlg>([&](CMakeFinishedDlg* finished) {
                            ++pages_seen;
                            finished_folder = finished->folder_text()->text();
                            Shoot(*finished, QStringLiteral("wizard_make_finished.png"));
                            finished->close();
                        });
                        QTest::mouseClick(make->make_button(), Qt::LeftButton);
                    });
                    QTest::mouseClick(Control(step3, 1354), Qt::LeftButton);
                });
                QTest::mouseClick(step2c->next_button(), Qt::LeftButton);
            });
            QTest::mouseClick(step2a->next_button(), Qt::LeftButton);
        });
        QTest::mouseClick(step1->next_button(), Qt::LeftButton);
    });
    // The key press is expected to raise wizardRequested, which the SetUp connection turns into
    // RunSequenceWizard. Every nested handler above runs before this call returns.
    QTest::keyClick(&frame(), Qt::Key_W, Qt::ControlModifier);

    EXPECT_EQ(pages_seen, 6);
    EXPECT_EQ(wizard_result_, 1);
    // The only message is the question before making.
    EXPECT_EQ(messages_.size(), 1) << messages_.join(QLatin1Char('\n')).toStdString();
    // If the preview never showed a picture, preview_centre is still 0 and fails this check.
    EXPECT_TRUE(Near(preview_centre, kColours[0])) << std::hex << preview_centre;
    EXPECT_EQ(step3_lines.size(), 6) << step3_lines.join(QLatin1Char('\n')).toStdString();

    const QString project = out_ + QStringLiteral("/Colours.vdq");
    const QString saver = out_ + QStringLiteral("/Colours.scr");
    // Only the saver and the project land in the output folder, listed in name order.
    EXPECT_EQ(QDir(out_).entryList(QDir::Files, QDir::Name), QStringList({"Colours.scr", "Colours.vdq"}));
    // Making saves the scene as the open document under the project path and leaves it unmodified.
    EXPECT_EQ(QString::fromStdString(doc().GetPathName()), project);
    EXPECT_FALSE(doc().IsModified());
    EXPECT_EQ(finished_folder, out_);

    // Each object defined once, then one sequence after another inside the endless Repeat.
    std::vector<std::string> expected = {
        "Wizard generated definitions of used objects",
        "Image/Text [1_red.jpg]",
        "Image/Text [2_green.jpg]",
        "Image/Text [3_blue.jpg]",
        "Image/Text [4_yellow.jpg]",
        "Image/Text [5_magenta.jpg]",
        "Image/Text [Hello f..., TextColour: RGB(255, 255, 255), BkColour: RGB(0, 0, 0), BkMode: Opaque, "
        "Font: MS Sans Serif, ...]",
        "",
        "Screen saver action commands",
        "Repeat",
    };
    // Each sequence is four lines: clear to black, show the object centred with a random effect,
    // wait 3 s, hide it. Six sequences give 24 lines, so with the 10 heading lines and Until the
    // scene has 35 lines.
    const auto sequence = [&](const std::string& what, const std::string& name) {
        expected.push_back("  Cls [Colour: RGB(0, 0, 0)]");
        expected.push_back("  Show " + what + " [" + name +
                           ", Position: (Center, Center), Effect: Random Effect [100], ]");
        expected.push_back("  Wait [Duration: 3 sec]");
        expected.push_back("  Hide " + what + " [" + name + "]");
    };
    for (const Colour& c : kColours) sequence("Image", std::string(c.name) + ".jpg");
    sequence("Text", "Hello f...");
    expected.push_back("Until [Infinite]");
    std::vector<std::string> lines;
    for (int i = 0; i < frame().SceneView()->GetCount(); ++i)
        lines.push_back(frame().SceneView()->LineText(i).toStdString());
    EXPECT_EQ(lines, expected);
    // The preview's scene file in the wizard folder went when the wizard finished.
    EXPECT_FALSE(QFile::exists(scratch().filePath(QStringLiteral("wizard/wizard-preview.vdq"))));

    const QByteArray scene = ReadAll(project);
    const QByteArray scr = ReadAll(saver);
    ASSERT_FALSE(scene.isEmpty());
    // The .scr is larger than the project and holds the project's bytes unbroken, so the scene is
    // carried whole inside the saver.
    EXPECT_GT(scr.size(), scene.size());
    EXPECT_TRUE(scr.contains(scene));
    Shoot(frame(), QStringLiteral("wizard_main_window_after.png"));

    // The made screen saver, run as a screen saver daemon runs it, draws the first picture into a window
    // of another client.
    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    // The window is 320 x 240, the size of the pictures. Its centre, 160,120, is sampled below.
    const Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 60, 40, 320, 240, 0, 0, 0);
    XMapWindow(x, window);
    // Flushes the create and map requests, so the window exists on the server before the saver is
    // given its id.
    XSync(x, False);
    // The saver gets the window id in decimal after -window-id, with an environment built from the
    // display name and the scratch path.
    const pid_t running = Spawn(
        {saver.toStdString(), "-window-id", std::to_string(window)},
        SaverEnvironment(qEnvironmentVariable("DISPLAY").toStdString(), scratch().path().toStdString()));
    ASSERT_GT(running, 0);
    QRgb seen = 0;  // 0xRRGGBB, as ScreenPixel gives it
    // Polls every 20 ms, up to 750 times (at least 15 s), until the window's centre shows any of
    // the colours.
    for (int i = 0; i < 750 && !ShowsAPicture(seen); ++i) {
        QTest::qWait(20);
        seen = ScreenPixel(x, window, 160, 120);
    }
    EXPECT_TRUE(Near(seen, kColours[0])) << std::hex << seen;
    EXPECT_TRUE(frame().screen()->grabWindow(window).save(
        QStringLiteral(SKENVARA_SHOT_DIR "/wizard_saver_window.png")));
    // The saver is stopped before its window is destroyed and the display connection closed.
    KillAndReap(running);
    XDestroyWindow(x, window);
    XCloseDisplay(x);
}

}  // namespace
}  // namespace skenvara::test

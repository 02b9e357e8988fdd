// The Image/Text dialog and its font chooser, driven through their widgets.
#include <gtest/gtest.h>
#include <optional>

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <filesystem>

#include "builder/controls/file_dialog_ex.h"
#include "builder/controls/image_preview_ctrl.h"
#include "builder/controls/toggle_button.h"
#include "builder/dialogs/common/dialog_command_editor.h"
#include "builder/dialogs/common/dialog_support.h"
#include "builder/dialogs/common/font_colour_dialog.h"
#include "builder/dialogs/common/picture_sources.h"
#include "builder/dialogs/objects/image_object_dialog.h"
#include "builder/dialogs/objects/image_object_rules.h"
#include "builder/profile/builder_profile.h"
#include "engine/base/engine_services.h"
#include "platform/imaging/image_io.h"
#include "tests/builder/dialogs/dialog_test_support.h"
#include "tests/support/builder_test_services.h"
#include "tests/support/engine_fixtures.h"

namespace skenvara {
namespace {

using test::ClickCancel;
using test::ClickOk;
using test::Press;
using test::Retype;
using test::WhenShown;

// A w x h JPEG whose left half is red and right half blue, so that a thumbnail shows which file it is.
std::string WriteJpeg(const QTemporaryDir& dir, const char* name, int w, int h) {
    PixelImage image;
    image.width = w;
    image.height = h;
    // The buffer holds three bytes per pixel, w * h * 3 in all: 640 x 480 gives 921600 bytes.
    image.pixels.resize(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = image.Row(y) + x * 3;
            p[0] = x < w / 2 ? 0 : 255;  // blue, green, red
            p[1] = 0;
            // By the order above, p[2] is the red byte: 255 on the left half (x below w / 2) and 0
            // on the right, where the blue byte p[0] is 255 instead.
            p[2] = x < w / 2 ? 255 : 0;
        }
    const std::string path = dir.filePath(name).toStdString();
    // EXPECT rather than ASSERT because the function returns a value; a failed save is still
    // reported, and the path is returned.
    EXPECT_TRUE(SaveJpegFile(path, image.View(), {}));
    return path;
}

// Members are built in order: the temporary folder first, then the services whose config file
// lives in it, the screen environment, a notifier recording messages, and last the member that
// puts the editor in force.
class ImageObjectDialogTest : public ::testing::Test {
protected:
    BuilderServices& services() { return test_services_.services(); }
    BuilderSettings& settings() { return test_services_.settings(); }
    void SetUp() override {
        // ASSERT in SetUp stops the test before its body runs if no temporary folder could be
        // made.
        ASSERT_TRUE(dir.isValid());
        photo = WriteJpeg(dir, "photo.jpg", 640, 480);
    }
    // `item` holds `path`'s picture, as a scene loaded from a file has it.
    static void HoldPicture(CImageText& item, const std::string& path) {
        // The picture is read and its thumbnail made, and both must succeed, so the item matches
        // one loaded with a scene.
        EXPECT_TRUE(item.LoadImageFile(path));
        EXPECT_TRUE(item.MakeThumbnail());
    }

    QTemporaryDir dir;
    TestServices test_services_{dir.filePath("config")};
    test::ScopedEnvironment env;  // an 800 x 600 screen
    test::RecordingNotifier notifier;
    DialogCommandEditor editor{test_services_.services()};
    ScopedEngineServices editing_{EngineServicesInForce().With(&editor)};
    // The 640 x 480 file that SetUp writes, used by most tests.
    std::string photo;
};

// One row: why names the case in the trace, text picks the kind, source is the number stored on
// the item, with_image copies in a picture, words is the text, and on holds the enabled state
// expected for each control, in the order of the comment above the table.
struct ModeCase {
    const char* why;
    bool text;
    int source;
    bool with_image;
    const char* words;
    bool opaque;
    bool full_screen;
    ImageDialogControls on;
};

// The rows show these rules. The sides are enabled for any image not in full screen, and the
// aspect box only in full screen. The image address is enabled only for a source 1 item that holds
// a picture. The background radios are enabled for any text, the colour button only for an opaque
// text, and the text address only when the text has words.
TEST_F(ImageObjectDialogTest, ModeRuleEnablesTheControlsOfImageOrText) {
    // font text background colour | name desktop wallpaper set_image resize full_screen aspect | urls
    const ModeCase cases[] = {
        {"a new image has nothing to give an address to",
         false,
         1,
         false,
         "",
         true,
         false,
         {false, false, false, false, true, true, true, true, true, true, false, false, false}},
        {"a picture read from a file may have its address",
         false,
         1,
         true,
         "",
         true,
         false,
         {false, false, false, false, true, true, true, true, true, true, false, true, false}},
        {"a desktop snapshot has no address of its own",
         false,
         2,
         true,
         "",
         true,
         false,
         {false, false, false, false, true, true, true, true, true, true, false, false, false}},
        {"a wallpaper snapshot neither",
         false,
         3,
         true,
         "",
         true,
         false,
         {false, false, false, false, true, true, true, true, true, true, false, false, false}},
        {"full screen offers the aspect instead of the sides",
         false,
         1,
         true,
         "",
         true,
         true,
         {false, false, false, false, true, true, true, true, false, true, true, true, false}},
        {"an opaque text chooses its background colour",
         true,
         1,
         false,
         "Hello",
         true,
         false,
         {true, true, true, true, false, false, false, false, false, false, false, false, true}},
        {"a transparent empty text has no colour and no address",
         true,
         1,
         false,
         "",
         false,
         false,
         {true, true, true, false, false, false, false, false, false, false, false, false, false}},
    };
    // The picture is loaded once and copied into the rows that want one; the other rows start from
    // an empty item.
    CImageText with_picture;
    HoldPicture(with_picture, photo);
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.why);
        CImageText item;
        if (c.with_image) item.CopyFrom(with_picture);
        // kind 1 makes the item a text, 0 an image.
        item.kind = c.text ? 1 : 0;
        item.source = c.source;
        item.text = c.words;
        item.opaque = c.opaque;
        item.full_screen = c.full_screen;
        CImageObjectDlg d(services(), item);
        d.show();
        EXPECT_EQ(d.font_button()->isEnabled(), c.on.font);
        EXPECT_EQ(d.text_edit()->isEnabled(), c.on.text);
        EXPECT_EQ(d.transparent_radio()->isEnabled(), c.on.background);
        // Both background radios follow the one background flag.
        EXPECT_EQ(d.your_radio()->isEnabled(), c.on.background);
        EXPECT_EQ(d.colour_button()->isEnabled(), c.on.colour);
        EXPECT_EQ(d.name_edit()->isEnabled(), c.on.display_name);
        EXPECT_EQ(d.desktop_button()->isEnabled(), c.on.desktop);
        EXPECT_EQ(d.wallpaper_button()->isEnabled(), c.on.wallpaper);
        EXPECT_EQ(d.set_image_button()->isEnabled(), c.on.set_image);
        EXPECT_EQ(d.width_edit()->isEnabled(), c.on.resize);
        EXPECT_EQ(d.height_edit()->isEnabled(), c.on.resize);
        EXPECT_EQ(d.full_screen_box()->isEnabled(), c.on.full_screen);
        EXPECT_EQ(d.keep_aspect_box()->isEnabled(), c.on.keep_aspect);
        EXPECT_EQ(d.image_url_edit()->isEnabled(), c.on.image_url);
        EXPECT_EQ(d.text_url_edit()->isEnabled(), c.on.text_url);
        // The toggle's check mirrors the item's kind.
        EXPECT_EQ(d.text_toggle()->GetCheck(), c.text);
    }
}

TEST_F(ImageObjectDialogTest, TypingTextEnablesItsAddressAndSwitchingModesFollows) {
    CImageText item;
    CImageObjectDlg d(services(), item);
    d.show();
    EXPECT_EQ(d.windowTitle(), "Image/Text");
    // The toggle click switches a new item to text. Its address stays disabled until the text has
    // characters.
    QTest::mouseClick(d.text_toggle(), Qt::LeftButton);
    ASSERT_TRUE(d.text_toggle()->GetCheck());
    EXPECT_TRUE(d.text_edit()->isEnabled());
    EXPECT_FALSE(d.text_url_edit()->isEnabled());
    QTest::keyClicks(d.text_edit(), "Hi");
    EXPECT_TRUE(d.text_url_edit()->isEnabled());
    // Typing reaches the item at once, before any accept.
    EXPECT_EQ(d.item().text, "Hi");
    Press(d.your_radio());
    EXPECT_TRUE(d.colour_button()->isEnabled());
    Press(d.transparent_radio());
    // The colour button follows the "your" radio, not the text.
    EXPECT_FALSE(d.colour_button()->isEnabled());
    QTest::mouseClick(d.text_toggle(), Qt::LeftButton);
    EXPECT_FALSE(d.text_edit()->isEnabled());
    // Switching back to image disables the text and enables the image controls again.
    EXPECT_TRUE(d.set_image_button()->isEnabled());
}

TEST_F(ImageObjectDialogTest, LoadedFileSetsNaturalSizeWhichOkStoresAsNotSet) {
    CImageText item;
    CImageObjectDlg d(services(), item);
    d.show();
    // Loading fills the name from the file name and the size fields with the picture's 640 x 480.
    // It also sets the normal source and enables the image address.
    d.LoadImageFromFile(photo);
    EXPECT_EQ(d.name_edit()->text(), "photo.jpg");
    EXPECT_EQ(d.width_edit()->text(), "640");
    EXPECT_EQ(d.height_edit()->text(), "480");
    EXPECT_EQ(d.item().source, kSourceNormal);
    EXPECT_TRUE(d.image_url_edit()->isEnabled());
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // Accepting the natural size unchanged stores both sides as 0, meaning not set; the picture
    // still measures 640 across.
    EXPECT_EQ(d.item().explicit_width, 0);
    EXPECT_EQ(d.item().explicit_height, 0);
    EXPECT_EQ(d.item().GetBitmapSize().cx, 640);

    // Reopened, the fields show the natural size again; a changed size is kept.
    CImageObjectDlg again(services(), d.item());
    again.show();
    EXPECT_EQ(again.width_edit()->text(), "640");
    Retype(again.width_edit(), "320");
    Retype(again.height_edit(), "240");
    again.accept();
    EXPECT_EQ(again.item().explicit_width, 320);
    EXPECT_EQ(again.item().explicit_height, 240);
}

TEST_F(ImageObjectDialogTest, FileThatIsNoPictureKeepsTheOldPicture) {
    CImageText item;
    HoldPicture(item, photo);
    item.source = kSourceDesktop;
    const std::string corrupt = dir.filePath("broken.jpg").toStdString();
    {
        QFile f(QString::fromStdString(corrupt));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // These bytes cannot be read as a picture, though the file has a picture's extension.
        f.write("\xFF\xD8\xFF\xE0 not really a picture");
    }
    CImageObjectDlg d(services(), item);
    d.show();
    // The preview is taken before the failed load, to compare with afterwards.
    const QImage before = d.preview()->picture();
    d.LoadImageFromFile(corrupt);
    // There is one message, naming the file. Picture, thumbnail, name, source and preview all keep
    // what the item held, the desktop source included.
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_NE(notifier.messages[0].find("broken.jpg"), std::string::npos);
    EXPECT_EQ(d.item().image, item.image);
    EXPECT_EQ(d.item().thumbnail, item.thumbnail);
    EXPECT_EQ(d.item().display_name, "photo.jpg");
    EXPECT_EQ(d.item().source, kSourceDesktop);
    EXPECT_EQ(d.preview()->picture(), before);
    // A missing file is no picture either.
    d.LoadImageFromFile(dir.filePath("missing.png").toStdString());
    EXPECT_EQ(notifier.messages.size(), 2u);
    EXPECT_EQ(d.item().display_name, "photo.jpg");
}

TEST_F(ImageObjectDialogTest, SetImageUsesTheFileDialogAndRemembersItsFolder) {
    CImageText item;
    CImageObjectDlg d(services(), item);
    d.show();
    // Queued before the click, because set image opens the file dialog modally. That dialog must
    // offer a preview and list all supported formats first.
    WhenShown<CFileDialogEx>([&](CFileDialogEx* files) {
        EXPECT_EQ(files->windowTitle(), "New Image");
        EXPECT_TRUE(files->HasPreview());
        EXPECT_TRUE(files->nameFilters().front().startsWith("All supported formats"));
        files->selectFile(QString::fromStdString(photo));
        static_cast<QDialog*>(files)->accept();
    });
    QTest::mouseClick(d.set_image_button(), Qt::LeftButton);
    EXPECT_EQ(d.item().display_name, "photo.jpg");
    // The chosen file's folder is saved to the ImagePath profile entry.
    EXPECT_EQ(GetProfileString(settings(), "Settings", "ImagePath"), dir.path());
}

TEST_F(ImageObjectDialogTest, SnapshotsTakeTheScreenSizeAndTheirSource) {
    struct Case {
        Snapshot kind;
        int source;
        const char* name;
    };
    for (const Case c : {Case{Snapshot::Desktop, kSourceDesktop, "desktop.jpg"},
                         Case{Snapshot::Wallpaper, kSourceWallpaper, "wallpaper.jpg"}}) {
        SCOPED_TRACE(c.name);
        std::string written;
        // The stub checks the kind asked for, records the path the dialog chose, and copies the
        // photo there as the snapshot.
        services().take_snapshot = ([&](Snapshot kind, const CImageText&, const std::string& path) {
            EXPECT_EQ(kind, c.kind);
            written = path;
            return std::filesystem::copy_file(photo, path, std::filesystem::copy_options::overwrite_existing);
        });
        CImageText item;
        // The item starts with an address, so the test can see that a snapshot disables it.
        item.url = "www.example.com/photo.jpg";
        CImageObjectDlg d(services(), item);
        d.show();
        d.TakeSnapshotPicture(c.kind);
        // The dialog names the snapshot desktop.jpg or wallpaper.jpg, deletes the file once it is
        // read, and takes that name as the display name.
        EXPECT_EQ(std::filesystem::path(written).filename(), c.name);
        EXPECT_FALSE(std::filesystem::exists(written)) << "the temporary file is deleted";
        EXPECT_EQ(d.item().source, c.source);
        EXPECT_EQ(d.item().display_name, c.name);
        // The size fields take the 800 x 600 screen, not the photo's 640 x 480. The image address
        // is disabled for a snapshot even though the item had one.
        EXPECT_EQ(d.width_edit()->text(), "800");
        EXPECT_EQ(d.height_edit()->text(), "600");
        EXPECT_FALSE(d.image_url_edit()->isEnabled());
        d.accept();
        // The screen size differs from the picture's own: it is kept.
        EXPECT_EQ(d.item().explicit_width, 800);
        // A text is never a snapshot.
        CImageObjectDlg text(services(), d.item());
        text.show();
        QTest::mouseClick(text.text_toggle(), Qt::LeftButton);
        EXPECT_EQ(text.item().source, kSourceNormal);
    }
}

TEST_F(ImageObjectDialogTest, FailedSnapshotChangesNothingAndLeavesNoFile) {
    std::string written;
    services().take_snapshot = ([&](Snapshot, const CImageText&, const std::string& path) {
        written = path;
        QFile f(QString::fromStdString(path));
        // `&& false` makes the stub report failure every time, but only after it has written
        // "half" to the path, so the test sees whether a partial file is removed.
        return f.open(QIODevice::WriteOnly) && f.write("half") > 0 && false;
    });
    CImageText item;
    HoldPicture(item, photo);
    CImageObjectDlg d(services(), item);
    d.show();
    d.TakeSnapshotPicture(Snapshot::Desktop);
    // The partial file is deleted, and the picture, the source and the width field keep the item's
    // own values.
    EXPECT_FALSE(std::filesystem::exists(written));
    EXPECT_EQ(d.item().image, item.image);
    EXPECT_EQ(d.item().source, kSourceNormal);
    EXPECT_EQ(d.width_edit()->text(), "640");
}

TEST_F(ImageObjectDialogTest, ImageAddressMustEndInTheImageName) {
    struct Case {
        const char* url;
        bool accepted;
    };
    CImageText item;
    HoldPicture(item, photo);
    // The address must end in the picture's name, compared without case, so "Photo.JPG" passes
    // against photo.jpg; an empty address is allowed.
    for (const Case c : {Case{"www.example.com/pics/Photo.JPG", true},
                         Case{"www.example.com/other.jpg", false}, Case{"", true}}) {
        SCOPED_TRACE(c.url);
        notifier.messages.clear();
        CImageObjectDlg d(services(), item);
        d.show();
        Retype(d.image_url_edit(), c.url);
        d.accept();
        EXPECT_EQ(d.result() == QDialog::Accepted, c.accepted);
        if (c.accepted) {
            // An accepted address is stored as typed, case included.
            EXPECT_EQ(d.item().url, c.url);
        } else {
            ASSERT_EQ(notifier.messages.size(), 1u);
            EXPECT_EQ(notifier.messages[0],
                      "URL is not correct! Please use same object (image, media) name in local as in remote "
                      "address.");
        }
    }
}

TEST_F(ImageObjectDialogTest, EachKindTakesItsAddressFromItsOwnField) {
    CImageText text;
    text.kind = 1;
    text.text = "Hello";
    text.url = "www.example.com/hello.txt";
    CImageObjectDlg d(services(), text);
    d.show();
    // A text item's stored address shows in the text address field; the image address field stays
    // empty.
    EXPECT_EQ(d.text_url_edit()->text(), "www.example.com/hello.txt");
    EXPECT_EQ(d.image_url_edit()->text(), "");
    // The image field gets an address too, but accept takes only the text field's.
    d.image_url_edit()->setText("www.example.com/nothing.jpg");
    Retype(d.text_url_edit(), "www.example.com/new.txt");
    d.accept();
    EXPECT_EQ(d.item().url, "www.example.com/new.txt");

    // An image ignores what the text field holds.
    CImageText image;
    HoldPicture(image, photo);
    CImageObjectDlg i(services(), image);
    i.show();
    i.text_url_edit()->setText("www.example.com/hello.txt");
    i.accept();
    // The image's own address field is empty, so nothing is stored, whatever the text field held.
    EXPECT_EQ(i.item().url, "");
}

TEST_F(ImageObjectDialogTest, ResizeSidesOfZeroOrLessAreRefused) {
    struct Case {
        const char* width;
        const char* height;
        bool full_screen;
        const char* message;  // empty: accepted
    };
    // Both sides 0 means the natural size. A single side of 0, or any side below 1 or above 16384,
    // gets the range message, and non-integer text gets its own message. Full screen skips the
    // range but still parses the sides, so empty text is refused.
    const Case cases[] = {
        {"0", "0", false, ""},  // not set: the natural size
        {"100", "50", false, ""},
        {"0", "480", false, "Please enter an integer between 1 and 16384."},
        {"640", "-1", false, "Please enter an integer between 1 and 16384."},
        {"16385", "10", false, "Please enter an integer between 1 and 16384."},
        {"abc", "10", false, "Please enter an integer."},
        // Full screen draws at the screen's size: the sides are not used, only read.
        {"0", "480", true, ""},
        {"", "480", true, "Please enter an integer."},
    };
    CImageText item;
    HoldPicture(item, photo);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height);
        notifier.messages.clear();
        CImageObjectDlg d(services(), item);
        d.show();
        if (c.full_screen) Press(d.full_screen_box());
        // setText fills the fields without keystrokes; each accept raises at most one message.
        d.width_edit()->setText(c.width);
        d.height_edit()->setText(c.height);
        d.accept();
        // An empty message means the row must be accepted with no message at all.
        if (*c.message) {
            EXPECT_NE(d.result(), QDialog::Accepted);
            ASSERT_EQ(notifier.messages.size(), 1u);
            EXPECT_EQ(notifier.messages[0], c.message);
        } else {
            EXPECT_EQ(d.result(), QDialog::Accepted);
            EXPECT_TRUE(notifier.messages.empty());
        }
    }
}

TEST_F(ImageObjectDialogTest, FullScreenTradesTheSidesForTheAspect) {
    CImageText item;
    HoldPicture(item, photo);
    CImageObjectDlg d(services(), item);
    d.show();
    // Outside full screen the aspect box is disabled.
    EXPECT_FALSE(d.keep_aspect_box()->isEnabled());
    Press(d.full_screen_box());
    EXPECT_FALSE(d.width_edit()->isEnabled());
    EXPECT_TRUE(d.keep_aspect_box()->isEnabled());
    Press(d.keep_aspect_box());
    ASSERT_TRUE(d.keep_aspect_box()->isChecked());
    Press(d.full_screen_box());
    EXPECT_TRUE(d.width_edit()->isEnabled());
    // Leaving full screen clears the aspect box as well as disabling it.
    EXPECT_FALSE(d.keep_aspect_box()->isChecked());
    EXPECT_FALSE(d.keep_aspect_box()->isEnabled());
}

TEST_F(ImageObjectDialogTest, TextOverFiveThousandCharactersIsRefused) {
    CImageText item;
    item.kind = 1;
    CImageObjectDlg d(services(), item);
    d.show();
    // 5001 characters is one over the limit; the refusal keeps the dialog open with one message.
    d.text_edit()->setPlainText(QString(5001, 'a'));
    d.accept();
    EXPECT_NE(d.result(), QDialog::Accepted);
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0], "Please enter no more than 5000 characters.");
    // Exactly 5000 characters pass, and the same dialog accepts after its earlier refusal.
    d.text_edit()->setPlainText(QString(5000, 'a'));
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(ImageObjectDialogTest, StoredLineBreaksSurviveAnUntouchedText) {
    CImageText item;
    item.kind = 1;
    item.text = "one\r\ntwo";
    CImageObjectDlg d(services(), item);
    d.show();
    d.accept();
    // Accepted untouched, the text comes back with its CR LF pair as stored.
    EXPECT_EQ(d.item().text, "one\r\ntwo");
}

// A font description with every byte set, so that any field the chooser rewrites shows.
LogFont OddFont() {
    LogFont lf;
    // Every value is non-zero and the face name is set, so any field that the chooser clears or
    // recomputes changes the bytes compared.
    lf.height = -13;
    lf.width = 7;
    lf.escapement = 900;
    lf.orientation = 450;
    lf.weight = 400;
    lf.italic = 1;
    lf.char_set = 238;
    lf.out_precision = 3;
    lf.clip_precision = 2;
    lf.quality = 4;
    lf.pitch_and_family = 0x22;
    lf.SetFaceName("MS Sans Serif");
    return lf;
}

TEST_F(ImageObjectDialogTest, FontChooserOkWithoutChangeKeepsEveryByte) {
    const LogFont lf = OddFont();
    // The starting colour is 1, 2, 3, and it is confirmed with no change.
    FontColourDialog d(services(), {lf, MakeRgb(1, 2, 3)});
    d.show();
    d.accept();
    const FontChoice chosen = d.choice();
    // memcmp compares the whole struct, face-name bytes included, so any rewrite shows.
    EXPECT_EQ(std::memcmp(&chosen.font, &lf, sizeof lf), 0);
    EXPECT_EQ(chosen.colour, MakeRgb(1, 2, 3));
}

TEST_F(ImageObjectDialogTest, FontChooserChangesOnlyWhatWasChosen) {
    const LogFont lf = OddFont();
    FontColourDialog d(services(), {lf, 0});
    d.show();
    // Bold changes only the weight, to 700.
    Press(d.bold_box());
    d.height_box()->setValue(20);  // points: 26.7 pixels
    // The choose_colour hook answers the colour button with 9, 8, 7.
    services().choose_colour = ([](ColorRef, QWidget*) { return MakeRgb(9, 8, 7); });
    QTest::mouseClick(d.colour_button(), Qt::LeftButton);
    const FontChoice chosen = d.choice();
    LogFont expected = lf;
    expected.weight = 700;
    // 20 points is 26.7 pixels, rounded to 27 and stored negative as the original -13 was; every
    // other byte must still match.
    expected.height = -27;
    EXPECT_EQ(std::memcmp(&chosen.font, &expected, sizeof lf), 0);
    EXPECT_EQ(chosen.colour, MakeRgb(9, 8, 7));
}

TEST_F(ImageObjectDialogTest, FontButtonTakesTheChosenFontAndColour) {
    CImageText item;
    item.kind = 1;
    item.text = "Hello";
    item.font = OddFont();
    // The real chooser, confirmed unchanged: the item keeps its font.
    WhenShown<FontColourDialog>([](FontColourDialog* f) { f->accept(); });
    CImageObjectDlg d(services(), item);
    d.show();
    QTest::mouseClick(d.font_button(), Qt::LeftButton);
    EXPECT_EQ(d.item().font, item.font);
    // From here the choose_font hook answers the font button, changing the face and the colour.
    services().choose_font = ([](const FontChoice& initial, QWidget*) {
        FontChoice c = initial;
        c.font.SetFaceName("DejaVu Sans");
        c.colour = MakeRgb(200, 0, 0);
        return std::optional<FontChoice>(c);
    });
    QTest::mouseClick(d.font_button(), Qt::LeftButton);
    EXPECT_EQ(d.item().font.FaceName(), "DejaVu Sans");
    EXPECT_EQ(d.item().text_colour, MakeRgb(200, 0, 0));
    // The text field itself shows the chosen face and colour, not only the item.
    EXPECT_EQ(d.text_edit()->font().family(), "DejaVu Sans");
    EXPECT_EQ(d.text_edit()->palette().color(QPalette::Text), QColor(200, 0, 0));
}

TEST_F(ImageObjectDialogTest, CancelThroughEditDiscardsALoadedPicture) {
    CImageText item;
    HoldPicture(item, photo);
    const std::string other = WriteJpeg(dir, "other.jpg", 32, 16);
    // Queued before Edit, whose modal run returns only when the dialog is closed.
    WhenShown<CImageObjectDlg>([&](CImageObjectDlg* d) {
        d->LoadImageFromFile(other);
        EXPECT_EQ(d->item().display_name, "other.jpg");
        ClickCancel(d);
    });
    // Cancel returns IDCANCEL and leaves the item's picture and name as they were.
    EXPECT_EQ(item.Edit(nullptr), IDCANCEL);
    EXPECT_EQ(item.display_name, "photo.jpg");
    WhenShown<CImageObjectDlg>([&](CImageObjectDlg* d) {
        d->LoadImageFromFile(other);
        ClickOk(d);
    });
    // OK copies the loaded 32 x 16 picture and its name into the item.
    EXPECT_EQ(item.Edit(nullptr), IDOK);
    EXPECT_EQ(item.display_name, "other.jpg");
    EXPECT_EQ(item.GetBitmapSize().cx, 32);
}

}  // namespace
}  // namespace skenvara

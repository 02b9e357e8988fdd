// The Options dialog: its fields and their checks, the soft-dragging rule, and the custom logo and icon,
// which are taken at once into the user's data folder.
#include "builder/options/options_dlg.h"

#include <gtest/gtest.h>
#include <optional>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>

#include "builder/controls/image_preview_ctrl.h"
#include "builder/dialogs/common/arrow_field.h"
#include "builder/options/custom_art_choice.h"
#include "builder/profile/builder_profile.h"
#include "make/custom_art.h"
#include "platform/file_io.h"
#include "platform/imaging/bmp_codec.h"
#include "platform/imaging/image_io.h"
#include "tests/support/builder_test_services.h"
#include "tests/support/engine_fixtures.h"
#include "tests/support/icon_fixtures.h"

namespace skenvara {
namespace {

using testing::IconFileOf;
using testing::IconImage;
using testing::IconImageBytes;

// Profile section that every value these tests write or read back is looked up under.
const QString kSettings = QStringLiteral("Settings");

// Builds one icon image of `side` x `side` with a 16-colour count by default; the refused-icon
// test passes 0 for the pair it names 256-colour. Width and height are stored as uint8_t, so a
// side above 255 would wrap.
IconImage Image(int side, uint8_t colours = 16) {
    IconImage i;
    i.width = i.height = uint8_t(side);
    i.colours = colours;
    i.bytes = IconImageBytes(side, 4);
    return i;
}

// Each test gets its own temporary folder: the profile lives in its "config" subfolder and
// XDG_DATA_HOME points at its "data" subfolder. That is why a test may expect CustomLogoPath() or
// CustomIconPath() not to exist until the dialog takes a file.
class OptionsDlgTest : public ::testing::Test {
protected:
    // Held in an optional so it can be built only after dir_ is known to be valid, since it needs
    // a path inside it. It is reset by hand in TearDown because, as the first-declared member, it
    // would otherwise be destroyed last, after dir_ has removed the folder.
    std::optional<TestServices> test_services_;
    BuilderServices& services() { return test_services_->services(); }
    BuilderSettings& settings() { return test_services_->settings(); }
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        test_services_.emplace(dir_.filePath(QStringLiteral("config")));
        // The previous value is kept so TearDown can put it back. A variable that was set but
        // empty is restored as unset, since old_data_ cannot tell the two apart.
        const char* old = std::getenv("XDG_DATA_HOME");
        if (old) old_data_ = old;
        ::setenv("XDG_DATA_HOME", dir_.filePath(QStringLiteral("data")).toUtf8().constData(), 1);
    }
    void TearDown() override {
        // Runs before test_services_ is reset, so the environment is back to normal before the
        // services are torn down.
        if (old_data_.empty())
            ::unsetenv("XDG_DATA_HOME");
        else
            ::setenv("XDG_DATA_HOME", old_data_.c_str(), 1);
        test_services_.reset();
    }
    // Path of `name` inside the test's temporary folder, as the std::string that the file helpers
    // take.
    std::string Path(const char* name) const {
        return dir_.filePath(QString::fromLatin1(name)).toStdString();
    }
    // An 8-bit (or 24-bit) bitmap file of w x h pixels.
    std::string WriteBitmap(const char* name, int w, int h, int bits) {
        // Only 8-bit images get a palette, and a full one of 256 entries; a 24-bit image has none.
        PixelImage image;
        image.width = w;
        image.height = h;
        image.bits = bits;
        image.palette_size = bits == 8 ? 256 : 0;
        // Stride() * h bytes, all set to the same value, so the picture is one flat colour at
        // either depth; only its size and depth matter to the logo tests.
        image.pixels.assign(image.Stride() * size_t(h), 0x5a);
        std::vector<uint8_t> bytes;
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a helper that returns a
        // value; a failure is recorded and the path is still returned.
        EXPECT_TRUE(EncodeBmp(image.View(), bytes));
        EXPECT_TRUE(WriteFileAtomically(Path(name), bytes));
        return Path(name);
    }
    // Writes the icon file built from `images` in the order given, and returns its path.
    std::string WriteIcon(const char* name, const std::vector<IconImage>& images) {
        EXPECT_TRUE(WriteFileAtomically(Path(name), IconFileOf(images)));
        return Path(name);
    }
    // QLineEdit::setText does not emit editingFinished, so it is emitted here by hand. This runs
    // the dialog's reaction to leaving the field, such as rounding the beep value.
    static void Type(QLineEdit* field, const QString& text) {
        field->setText(text);
        emit field->editingFinished();
    }

    QTemporaryDir dir_;
    std::string old_data_;
    // The tests read the dialog's messages back from notifier_.messages and clear that list before
    // each step they check.
    test::RecordingNotifier notifier_;
    // Tests set fields on options_ before constructing COptionsDlg, so each dialog opens on those
    // values.
    CBuilderOptions options_;
};

// A value of 0 shows as "No". Stepping down from No stays No, and stepping up goes to the first
// wait slice, 100 here.
TEST_F(OptionsDlgTest, BeepFieldStepsAndRounds) {
    options_.beep_interval = 0;
    COptionsDlg dlg(services(), options_);
    QLineEdit* beep = dlg.beep_field()->edit();
    EXPECT_EQ(beep->text(), QStringLiteral("No"));
    dlg.beep_field()->Step(false);
    EXPECT_EQ(beep->text(), QStringLiteral("No"));
    dlg.beep_field()->Step(true);
    EXPECT_EQ(beep->text(), QStringLiteral("100"));
    // Typed values round to the nearest step when the field is left: 149 goes down to 100, and
    // 150, exactly halfway, goes up to 200. 9999 and a number beyond int range both stop at the
    // 5000 cap, and text that is no number becomes No.
    for (const auto& [typed, shown] : {std::pair{"149", "100"},
                                       {"150", "200"},
                                       {"9999", "5000"},
                                       {"99999999999", "5000"},
                                       {"abc", "No"}}) {
        Type(beep, QString::fromLatin1(typed));
        EXPECT_EQ(beep->text(), QString::fromLatin1(shown)) << typed;
    }
    // 4950 lies between two steps. The first Up goes to 5000, the step above, and the second stays
    // there because 5000 is the cap.
    beep->setText(QStringLiteral("4950"));
    dlg.beep_field()->Step(true);
    dlg.beep_field()->Step(true);
    EXPECT_EQ(beep->text(), QStringLiteral("5000"));
}

// A label whose text has a shortcut ("&Tab size:") must lead to its field, or the "&" shows and the key does
// nothing.
TEST_F(OptionsDlgTest, EveryShortcutLabelLeadsToItsField) {
    COptionsDlg dlg(services(), options_);
    int labels = 0;
    for (const QLabel* label : dlg.findChildren<QLabel*>()) {
        if (!label->text().contains(QLatin1Char('&'))) continue;
        ++labels;
        EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
    }
    // The lower bound keeps the loop from passing when no shortcut label is found at all.
    EXPECT_GE(labels, 3);
}

// A wait slice of 0 is treated as 1 ms, so one Up from No gives 1, and OK stores that 1 in the
// options.
TEST_F(OptionsDlgTest, DamagedWaitSliceOfZeroStepsByOneMillisecond) {
    options_.wait_slice = 0;
    options_.beep_interval = 0;
    COptionsDlg dlg(services(), options_);
    dlg.beep_field()->Step(true);
    EXPECT_EQ(dlg.beep_field()->edit()->text(), QStringLiteral("1"));
    dlg.accept();
    EXPECT_EQ(dlg.options().beep_interval, 1);
}

// With soft dragging on, the text list has three rows and the drag-colour box is disabled. Ticking
// the box adds a fourth row, "Drag colour", and selecting it turns the Font button into a Colour
// button. Unticking removes the row again and moves the selection back to row 0.
TEST_F(OptionsDlgTest, SoftDraggingRuleHidesTheDragColourRow) {
    options_.soft_dragging = 1;
    COptionsDlg dlg(services(), options_);
    EXPECT_EQ(dlg.text_rows()->count(), 3);
    EXPECT_FALSE(dlg.drag_colour_box()->isEnabled());
    EXPECT_EQ(dlg.font_button()->text(), QStringLiteral("&Font..."));
    dlg.soft_dragging_box()->click();
    // ASSERT, because item(3) would be null if the row had not been added.
    ASSERT_EQ(dlg.text_rows()->count(), 4);
    EXPECT_EQ(dlg.text_rows()->item(3)->text(), QStringLiteral("Drag colour"));
    EXPECT_TRUE(dlg.drag_colour_box()->isEnabled());
    dlg.text_rows()->setCurrentRow(3);
    EXPECT_EQ(dlg.font_button()->text(), QStringLiteral("&Colour..."));
    dlg.soft_dragging_box()->click();
    EXPECT_EQ(dlg.text_rows()->count(), 3);
    EXPECT_EQ(dlg.text_rows()->currentRow(), 0);
}

// Each case puts one out-of-range value into one field. OK must then refuse: the dialog is not
// accepted, exactly one message names the allowed range, and no profile value is written, not even
// ones changed in other fields.
TEST_F(OptionsDlgTest, RefusedFieldKeepsTheDialogOpenAndWritesNoProfileValue) {
    const struct {
        // A pointer to the getter, so one table can cover several fields.
        QLineEdit* (COptionsDlg::*field)() const;
        const char* text;
        const char* message;
    } cases[] = {
        {&COptionsDlg::tab_size_field, "101", "Please enter an integer between 0 and 100."},
        {&COptionsDlg::scroll_time_field, "501", "Please enter an integer between 0 and 500."},
        {&COptionsDlg::scroll_time_field, "-1", "Please enter an integer between 0 and 500."},
        {&COptionsDlg::image_limit_field, "99999999999", "Please enter an integer between 0 and 2147483647."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        notifier_.messages.clear();
        COptionsDlg dlg(services(), options_);
        // Valid changes to other fields: if OK wrote anything despite the refusal, ShowGotoDlg
        // would read 0 and ImageLimit 7 instead of the -1 that means absent.
        dlg.show_goto_box()->setChecked(false);
        dlg.image_limit_field()->setText(QStringLiteral("7"));
        (dlg.*c.field)()->setText(QString::fromLatin1(c.text));
        dlg.accept();
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        ASSERT_EQ(notifier_.messages.size(), 1u);
        EXPECT_EQ(notifier_.messages[0], c.message);
        EXPECT_EQ(GetProfileInt(settings(), kSettings, QStringLiteral("ShowGotoDlg"), -1), -1);
        EXPECT_EQ(GetProfileInt(settings(), kSettings, QStringLiteral("ImageLimit"), -1), -1);
    }
}

// clipboard_on_exit 2 shows as a partly ticked box, and fully ticking it stores 1. The goto and
// SCR settings go to the profile, while clipboard, tab size and beep go to the dialog's options.
// ImageLimit is written as 40 even though it was not changed. The typed beep of 260 is rounded on
// OK to 300, since it lies 40 from 300 and 60 from 200.
TEST_F(OptionsDlgTest, OkWritesProfileValuesAndTheOptionsCopy) {
    options_.clipboard_on_exit = 2;
    COptionsDlg dlg(services(), options_);
    EXPECT_EQ(dlg.clipboard_box()->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(dlg.show_goto_box()->isChecked());
    EXPECT_EQ(dlg.image_limit_field()->text(), QStringLiteral("40"));
    dlg.show_goto_box()->setChecked(false);
    dlg.scr_settings_box()->setChecked(true);
    dlg.clipboard_box()->setCheckState(Qt::Checked);
    dlg.tab_size_field()->setText(QStringLiteral("4"));
    dlg.beep_field()->edit()->setText(QStringLiteral("260"));
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(GetProfileInt(settings(), kSettings, QStringLiteral("ShowGotoDlg"), -1), 0);
    EXPECT_EQ(GetProfileInt(settings(), kSettings, QStringLiteral("SCRSettings"), -1), 1);
    EXPECT_EQ(GetProfileInt(settings(), kSettings, QStringLiteral("ImageLimit"), -1), 40);
    EXPECT_EQ(dlg.options().clipboard_on_exit, 1);
    EXPECT_EQ(dlg.options().tab_size, 4);
    EXPECT_EQ(dlg.options().beep_interval, 300);
}

// Before any logo is taken, the use box is disabled and the default logo is shown.
TEST_F(OptionsDlgTest, LogoIsTakenAtOnceAsAn8BitFileOfExactSize) {
    COptionsDlg dlg(services(), options_);
    EXPECT_FALSE(dlg.use_logo_box()->isEnabled());
    EXPECT_FALSE(dlg.default_logo()->isHidden());

    // A 200x200 logo is scaled to 96x112, and the dialog says so in a message.
    dlg.TakeLogoFile(QString::fromStdString(WriteBitmap("big.bmp", 200, 200, 8)));
    ASSERT_EQ(notifier_.messages.size(), 1u);
    EXPECT_EQ(notifier_.messages[0], "Image resized to fit 96x112.");
    ByteBuffer logo;
    ASSERT_TRUE(ReadFileBytes(CustomLogoPath(), logo));
    // An 8-bit 96x112 BMP takes 14 bytes of file header, 40 of info header, 256 * 4 of palette and
    // 96 * 112 of pixels (96 is already a multiple of 4, so rows need no padding): 14 + 40 + 1024
    // + 10752 = 11830.
    EXPECT_EQ(logo.size(), 11830u);
    PixelImage read;
    ReadOptions eight;
    eight.bits = 8;
    ASSERT_TRUE(ReadBmp(logo, read, eight));
    EXPECT_EQ(read.width, 96);
    EXPECT_EQ(read.height, 112);
    EXPECT_TRUE(dlg.use_logo_box()->isChecked() && dlg.use_logo_box()->isEnabled());
    EXPECT_TRUE(dlg.default_logo()->isHidden());
    EXPECT_EQ(GetProfileInt(settings(), kSettings, QStringLiteral("CustomImage"), 0), 1);
    // The profile keeps the folder the file was chosen from, not the file itself, and it is
    // written at once, before OK.
    EXPECT_EQ(GetProfileString(settings(), kSettings, QStringLiteral("CustomImagePath")), dir_.path());
    dlg.reject();  // the choice stays

    notifier_.messages.clear();
    COptionsDlg again(services(), options_);
    EXPECT_TRUE(again.use_logo_box()->isChecked());
    // A 24-bit file of the right size is still refused for its colour depth. The logo taken
    // earlier stays on disk, stays in force and stays shown.
    again.TakeLogoFile(QString::fromStdString(WriteBitmap("deep.bmp", 96, 112, 24)));
    ASSERT_EQ(notifier_.messages.size(), 1u);
    EXPECT_EQ(notifier_.messages[0], "Image must have 256 colors!");
    // The next make still uses the earlier logo, and the dialog shows it.
    ByteBuffer still;
    ASSERT_TRUE(ReadFileBytes(CustomLogoPath(), still));
    EXPECT_EQ(still, logo);
    EXPECT_EQ(GetProfileInt(settings(), kSettings, QStringLiteral("CustomImage"), 0), 1);
    EXPECT_TRUE(again.use_logo_box()->isChecked() && again.use_logo_box()->isEnabled());
    EXPECT_TRUE(again.default_logo()->isHidden());
    EXPECT_FALSE(again.logo_preview()->picture().isNull());

    again.use_logo_box()->click();  // unticks: written at once
    EXPECT_EQ(GetProfileInt(settings(), kSettings, QStringLiteral("CustomImage"), -1), 0);
}

// The logo box shows the whole logo at its own proportions: its right-hand stripe reaches the box's right
// edge (a thumbnail drawn unscaled showed only its left part).
TEST_F(OptionsDlgTest, LogoPreviewShowsTheWholeLogo) {
    // An 8-bit logo of exactly 96x112 whose columns 80 to 95 use palette index 1 and whose other
    // pixels use index 0. Green points near the right edge, at the top and at the bottom, prove
    // the preview is neither cropped nor shifted.
    PixelImage image;
    image.width = 96;
    image.height = 112;
    image.bits = 8;
    image.palette_size = 256;
    image.palette[1] = PaletteEntry{0, 0xff, 0, 0};  // green
    image.pixels.assign(image.Stride() * 112, 0);
    for (int y = 0; y < 112; ++y)
        for (int x = 80; x < 96; ++x) image.Row(y)[x] = 1;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(EncodeBmp(image.View(), bytes));
    ASSERT_TRUE(WriteFileAtomically(Path("stripe.bmp"), bytes));
    COptionsDlg dlg(services(), options_);
    dlg.TakeLogoFile(QString::fromStdString(Path("stripe.bmp")));
    const QImage& shown = dlg.logo_preview()->picture();
    ASSERT_EQ(shown.size(), QSize(96, 112));
    for (const QPoint at : {QPoint(90, 10), QPoint(90, 100)})
        EXPECT_GT(qGreen(shown.pixel(at)), 200) << at.x() << "," << at.y();
    EXPECT_LT(qGreen(shown.pixel(40, 50)), 50);
}

// The dialog opens on the logo that the make step will use: not a file that it would refuse.
TEST_F(OptionsDlgTest, CustomLogoValueWithoutAFittingFileShowsTheDefault) {
    // The profile says a custom logo is in use, but the file is missing or is not a usable bitmap.
    // The folder is created beforehand so that the writes in the loop can succeed.
    WriteProfileInt(settings(), kSettings, QStringLiteral("CustomImage"), 1);
    ASSERT_TRUE(std::filesystem::create_directories(std::filesystem::path(CustomLogoPath()).parent_path()));
    // No file, then a file that is no bitmap, then one that starts like one.
    for (const std::string file : {"", "not a bitmap", "BM and then too short"}) {
        SCOPED_TRACE(file);
        if (!file.empty()) {
            ASSERT_TRUE(WriteFileAtomically(CustomLogoPath(), ByteBuffer(file.begin(), file.end())));
        }
        COptionsDlg dlg(services(), options_);
        EXPECT_FALSE(dlg.use_logo_box()->isEnabled());
        EXPECT_FALSE(dlg.default_logo()->isHidden());
    }
}

// A file that is no bitmap at all is refused with the reason, and changes nothing.
TEST_F(OptionsDlgTest, UnreadableLogoSaysWhy) {
    // 100 bytes of 'x' are not a bitmap, and absent.bmp does not exist. Each gives one message
    // that starts with the path and is followed by the reason, and neither creates the logo file
    // or sets CustomImage.
    ASSERT_TRUE(WriteFileAtomically(Path("text.bmp"), ByteBuffer(100, 'x')));
    COptionsDlg dlg(services(), options_);
    for (const std::string& path : {Path("text.bmp"), Path("absent.bmp")}) {
        notifier_.messages.clear();
        dlg.TakeLogoFile(QString::fromStdString(path));
        ASSERT_EQ(notifier_.messages.size(), 1u) << path;
        EXPECT_TRUE(notifier_.messages[0].starts_with("Cannot use " + path + " as the logo:\n"))
            << notifier_.messages[0];
        EXPECT_FALSE(std::filesystem::exists(CustomLogoPath()));
        EXPECT_EQ(GetProfileInt(settings(), kSettings, QStringLiteral("CustomImage"), 0), 0);
    }
}

// Four refused sources: only the 32x32 size, a 0-colour count, a file cut to half its length, and
// a bitmap under an .ico name. All get the same message, create no file and leave the box
// unticked. The good icon is then copied byte for byte and CustomIcon is set to 1.
TEST_F(OptionsDlgTest, IconsWithoutBothSixteenColourSizesAreRefused) {
    COptionsDlg dlg(services(), options_);
    EXPECT_FALSE(dlg.use_icon_box()->isEnabled());
    const std::string good = WriteIcon("good.ico", {Image(32), Image(16)});
    ByteBuffer truncated;
    ASSERT_TRUE(ReadFileBytes(good, truncated));
    // Half of a valid file keeps its start but loses image data that the header still refers to.
    truncated.resize(truncated.size() / 2);
    ASSERT_TRUE(WriteFileAtomically(Path("cut.ico"), truncated));
    const std::string refused[] = {
        WriteIcon("large-only.ico", {Image(32)}),
        WriteIcon("256-colour.ico", {Image(32, 0), Image(16, 0)}),
        Path("cut.ico"),
        WriteBitmap("not-an-icon.ico", 32, 32, 8),
    };
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        notifier_.messages.clear();
        dlg.TakeIconFile(QString::fromStdString(path));
        ASSERT_EQ(notifier_.messages.size(), 1u);
        EXPECT_EQ(
            notifier_.messages[0],
            "Custom icon has to be made with 16 colors, and contain both 16x16 and 32x32 sizes. Please try "
            "with another .ico file.");
        EXPECT_FALSE(std::filesystem::exists(CustomIconPath()));
        EXPECT_FALSE(dlg.use_icon_box()->isChecked());
    }
    notifier_.messages.clear();
    dlg.TakeIconFile(QString::fromStdString(good));
    EXPECT_TRUE(notifier_.messages.empty());
    ByteBuffer copied, original;
    ASSERT_TRUE(ReadFileBytes(CustomIconPath(), copied));
    ASSERT_TRUE(ReadFileBytes(good, original));
    EXPECT_EQ(copied, original);
    EXPECT_EQ(GetProfileInt(settings(), kSettings, QStringLiteral("CustomIcon"), 0), 1);
}

}  // namespace
}  // namespace skenvara

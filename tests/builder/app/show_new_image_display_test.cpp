// Adding a picture from the palette on a real X server (a private Xvfb): Show opens its object dialog,
// "New image" defines the picture, the position dialog places it, OK adds both lines, and the preview
// draws the picture where it was placed. Screenshots of each dialog and of the preview are written beside
// the test for a person to look at.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "builder/dialogs/common/font_colour_dialog.h"
#include "builder/dialogs/common/object_list.h"
#include "builder/dialogs/common/position_group.h"
#include "builder/dialogs/objects/image_object_dialog.h"
#include "builder/dialogs/objects/move_position_dialog.h"
#include "builder/dialogs/objects/object_command_dialog.h"
#include "builder/dialogs/objects/show_position_dialog.h"
#include "engine/commands/object_commands.h"
#include "engine/model/command_list.h"
#include "platform/imaging/image_io.h"
#include "tests/builder/app/builder_display_fixture.h"
#include "tests/builder/dialogs/dialog_test_support.h"

namespace skenvara::test {
namespace {

// A 200 x 100 picture: red on the left, blue on the right.
std::string WritePicture(const QTemporaryDir& dir) {
    PixelImage image;
    image.width = 200;
    image.height = 100;
    // 200 * 100 * 3 = 60000 bytes, three per pixel.
    image.pixels.resize(200 * 100 * 3);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            // Row(y) points at the start of row y, and pixel x starts x * 3 bytes into it.
            uint8_t* p = image.Row(y) + x * 3;
            // In the blue, green, red byte order, the left half (x below 100) gets red 255 and the
            // right half gets blue 255.
            p[0] = x < 100 ? 0 : 255;
            p[1] = 0;
            p[2] = x < 100 ? 255 : 0;
        }
    const std::string path = dir.filePath("duo.jpg").toStdString();
    EXPECT_TRUE(SaveJpegFile(path, image.View(), {.quality = 95}));
    return path;
}

// True when each channel is within 40 of the wanted value, which allows for JPEG error.
bool Near(QRgb c, int r, int g, int b) {
    return std::abs(qRed(c) - r) < 40 && std::abs(qGreen(c) - g) < 40 && std::abs(qBlue(c) - b) < 40;
}

using ShowNewImage = BuilderDisplayTest;

TEST_F(ShowNewImage, PaletteShowNewImagePositionAndPreview) {
    const std::string picture = WritePicture(scratch());
    AddCls(MakeRgb(0, 120, 0));
    ShowFrame();

    bool object_dialog_seen = false;
    WhenShown<CObjectCommandDlg>([&](CObjectCommandDlg* show) {
        object_dialog_seen = true;
        // The scene defines no objects yet, so the list starts empty and New image adds the first.
        EXPECT_EQ(show->object_list()->count(), 0);
        WhenShown<CImageObjectDlg>([&](CImageObjectDlg* image) {
            // Loads the file directly instead of going through a file chooser.
            image->LoadImageFromFile(picture);
            Shoot(*image, QStringLiteral("image_text_dialog.png"));
            ClickOk(image);
        });
        QTest::mouseClick(show->new_image_button(), Qt::LeftButton);
        EXPECT_EQ(show->object_list()->count(), 1);
        WhenShown<CShowPositionDlg>([&](CShowPositionDlg* position) {
            // Both axes are switched to absolute positions before typing the values 100 and 80.
            Press(position->x_group()->radio(kPosAbsolute));
            Press(position->y_group()->radio(kPosAbsolute));
            Retype(position->x_group()->field(), QStringLiteral("100"));
            Retype(position->y_group()->field(), QStringLiteral("80"));
            Shoot(*position, QStringLiteral("show_position_dialog.png"));
            ClickOk(position);
        });
        QTest::mouseClick(show->position_button(), Qt::LeftButton);
        Shoot(*show, QStringLiteral("show_object_dialog.png"));
        ClickOk(show);
    });
    // Opens the Show dialog. The flag checked next shows whether the handler above ran.
    DoubleClickPalette(kCmdShow);
    ASSERT_TRUE(object_dialog_seen);
    ASSERT_EQ(frame().SceneView()->GetCount(), 3);
    EXPECT_EQ(frame().SceneView()->LineText(1), QStringLiteral("Image/Text [duo.jpg]"));
    EXPECT_TRUE(frame().SceneView()->LineText(2).startsWith(
        QStringLiteral("Show Image [duo.jpg, Position: (100, 80)")))
        << frame().SceneView()->LineText(2).toStdString();
    Shoot(frame(), QStringLiteral("main_window_after_show.png"));

    CClientTestWnd* preview = StartPreview();
    ASSERT_NE(preview, nullptr);
    // The picture's red half at its place, on the Cls colour beside it.
    QImage seen;
    // Polls every 20 ms, up to 150 times (at least 3 s), until the red half appears.
    for (int i = 0; i < 150; ++i) {
        QTest::qWait(20);
        seen = preview->screen()->grabWindow(preview->winId()).toImage();
        if (Near(seen.pixel(150, 130), 255, 0, 0)) break;
    }
    EXPECT_TRUE(Near(seen.pixel(150, 130), 255, 0, 0)) << std::hex << seen.pixel(150, 130);
    // Blue and green are checked on the same grab, without waiting again.
    EXPECT_TRUE(Near(seen.pixel(250, 130), 0, 0, 255)) << std::hex << seen.pixel(250, 130);
    EXPECT_TRUE(Near(seen.pixel(50, 50), 0, 120, 0)) << std::hex << seen.pixel(50, 50);
    Shoot(*preview, QStringLiteral("preview_show_picture.png"));

    CloseWithEscape(preview);
}

// The other dialogs as a user sees them: a text object, the text's Show position, Move's position, the
// font chooser and Hide's object dialog.
TEST_F(ShowNewImage, OtherPictureDialogsAsShown) {
    // An in-memory scene with one text object, from which the dialogs below are built without the
    // main window.
    CCommandList scene;
    auto* text = static_cast<CImageText*>(scene.Append(std::make_unique<CImageText>()));
    text->kind = 1;
    text->text = "Hello,\nworld";
    text->opaque = 1;
    text->text_colour = MakeRgb(0, 0, 160);
    text->background_colour = MakeRgb(255, 230, 120);
    text->font.SetFaceName("DejaVu Sans");
    text->font.height = -20;
    // The scene view that the Hide dialog reads its object list from.
    const EditScene edit{&scene, {}};

    CImageObjectDlg image(services(), *text);
    image.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&image));
    // For this object the text field is expected to be usable and the set-image button disabled.
    EXPECT_TRUE(image.text_edit()->isEnabled());
    EXPECT_FALSE(image.set_image_button()->isEnabled());
    Shoot(image, QStringLiteral("image_text_dialog_text.png"));

    CShow show;
    // With true as the third argument, the dialog is expected to show its letter box.
    CShowPositionDlg letters(show.param.display, show, true);
    letters.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&letters));
    EXPECT_TRUE(letters.letter_box()->isVisible());
    Shoot(letters, QStringLiteral("show_position_dialog_text.png"));

    CMove move;
    CMovePositionDlg position(move.param.display, move);
    position.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&position));
    Shoot(position, QStringLiteral("move_position_dialog.png"));

    // The chooser starts from the text's font and colour, so its face list should select DejaVu
    // Sans.
    FontColourDialog font(services(), {text->font, text->text_colour});
    font.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&font));
    EXPECT_EQ(font.face_list()->currentText(), QStringLiteral("DejaVu Sans"));
    Shoot(font, QStringLiteral("font_colour_dialog.png"));

    CHide hide;
    // Hide targets the text. For Hide, the position and New image buttons are expected to be
    // hidden.
    hide.param.target = text;
    CObjectCommandDlg hiding(services(), hide.param, hide, edit);
    hiding.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hiding));
    EXPECT_FALSE(hiding.position_button()->isVisible());
    EXPECT_FALSE(hiding.new_image_button()->isVisible());
    Shoot(hiding, QStringLiteral("hide_object_dialog.png"));
    hide.param.target = nullptr;
}

}  // namespace
}  // namespace skenvara::test

// The custom controls: the two progress bars, the toggle button, the toolbar's upright size and the
// picture box.
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include "builder/controls/image_preview_ctrl.h"
#include "builder/controls/progress_bars.h"
#include "builder/controls/toggle_button.h"
#include "builder/controls/tool_bar_ex.h"
#include "builder/controls/window_fit.h"
#include "engine/commands/image_text.h"
#include "frame_test_support.h"
#include "tools/scene/sample_scene.h"

namespace skenvara::test {
namespace {

// Any pixel still holding this opaque colour after rendering was not painted by the widget.
constexpr QRgb kMarker = 0xFF123456;

// What the widget paints over a marker colour (its own background left out).
QImage Paint(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(kMarker);
    // Render flags that omit DrawWindowBackground keep the widget's background from covering the
    // marker.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Ranges 0..0 and 10..5 are empty. Both bar classes, driven through ProgressBase, must then leave
// every pixel untouched and never count a paint.
TEST(ProgressBars, EmptyRangePaintsNothing) {
    for (auto [lower, upper] : {std::pair{0, 0}, std::pair{10, 5}}) {
        CProgressCtrlEx ctrl;
        CProgressBarEx bar;
        for (ProgressBase* p : {static_cast<ProgressBase*>(&ctrl), static_cast<ProgressBase*>(&bar)}) {
            p->resize(100, 20);
            p->SetRange(lower, upper);
            p->SetPos(3);
            const QImage image = Paint(*p);
            EXPECT_EQ(image.pixel(0, 0), kMarker);
            EXPECT_EQ(image.pixel(99, 19), kMarker);
            EXPECT_EQ(p->paint_count(), 0);
        }
    }
}

// Position 50 in 0..200 is 25%. On a 200-pixel bar the fill covers x 0..49 and the background
// starts at x 50.
TEST(ProgressBars, BarExShowsTheShareInItsColours) {
    CProgressBarEx bar;
    bar.resize(200, 20);
    bar.SetRange(0, 200);
    bar.SetShowText(false);
    bar.SetBarColour(Qt::red);
    bar.SetBackgroundColour(Qt::blue);
    bar.SetPos(50);
    EXPECT_EQ(bar.DisplayText(), QStringLiteral("25%"));
    const QImage image = Paint(bar);
    EXPECT_EQ(image.pixel(0, 10), QColor(Qt::red).rgb());
    EXPECT_EQ(image.pixel(49, 10), QColor(Qt::red).rgb());
    EXPECT_EQ(image.pixel(50, 10), QColor(Qt::blue).rgb());
    EXPECT_EQ(image.pixel(199, 10), QColor(Qt::blue).rgb());
    // Upright, the bar fills from the bottom.
    bar.SetVertical(true);
    bar.resize(20, 200);
    const QImage upright = Paint(bar);
    // Upright at 20×200, 25% is 50 pixels filled from the bottom, so rows 150..199 are red and row
    // 149 is blue.
    EXPECT_EQ(upright.pixel(10, 199), QColor(Qt::red).rgb());
    EXPECT_EQ(upright.pixel(10, 150), QColor(Qt::red).rgb());
    EXPECT_EQ(upright.pixel(10, 149), QColor(Qt::blue).rgb());
}

// The percentage is truncated (1 of 3 gives 33%) and the position is clamped to the range (150
// gives 100%, -5 gives 0%). The full int32 range at 0 must give 50%, which needs the span of
// 4294967295 computed without 32-bit overflow. A caption set with SetText replaces the percentage.
TEST(ProgressBars, TextIsTheCaptionOrThePercentage) {
    CProgressCtrlEx ctrl;
    ctrl.resize(100, 20);
    const struct {
        int lower, upper, pos;
        const char* text;
    } cases[] = {
        {0, 100, 0, "0%"},     {0, 100, 99, "99%"}, {0, 3, 1, "33%"},
        {0, 100, 150, "100%"}, {0, 100, -5, "0%"},  {INT32_MIN, INT32_MAX, 0, "50%"},
    };
    for (const auto& c : cases) {
        ctrl.SetRange(c.lower, c.upper);
        ctrl.SetPos(c.pos);
        EXPECT_EQ(ctrl.DisplayText(), QString::fromLatin1(c.text)) << c.pos;
    }
    ctrl.SetText(QStringLiteral("Downloading"));
    EXPECT_EQ(ctrl.DisplayText(), QStringLiteral("Downloading"));
}

TEST(ProgressBars, StepsAndRepaintsOnlyWhenTheBarGrows) {
    CProgressCtrlEx ctrl;
    ctrl.resize(100, 20);
    ctrl.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ctrl));
    ctrl.SetRange(0, 1000);
    // SetStep returns the previous step of 1, and StepIt returns the position before the step.
    EXPECT_EQ(ctrl.SetStep(10), 1);
    EXPECT_EQ(ctrl.StepIt(), 0);
    EXPECT_EQ(ctrl.GetPos(), 10);
    const int painted = ctrl.paint_count();
    // With 0..1000 over 100 pixels, each pixel covers 10 units. Position 11 still fills 1 pixel,
    // so no repaint is counted, while 30 fills 3 pixels and repaints.
    ctrl.SetPos(11);  // still one pixel of a hundred
    EXPECT_EQ(ctrl.paint_count(), painted);
    ctrl.SetPos(30);
    EXPECT_GT(ctrl.paint_count(), painted);
}

TEST(ToggleButton, ClickFlipsAndReleaseOutsideDoesNot) {
    // The true argument makes this button keep a checked state that each click flips.
    CToggleButton button(QStringLiteral("&Sound"), true);
    button.resize(80, 24);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(button.GetCheck());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_FALSE(button.GetCheck());
    // A release outside the button after a press inside leaves the check unchanged.
    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseMove(&button, QPoint(200, 200));
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
    EXPECT_FALSE(button.GetCheck());
    // A toggle button is never the default one; a push button never stays down.
    button.SetDefault(true);
    EXPECT_FALSE(button.IsDefault());
    CToggleButton push(QStringLiteral("OK"));
    push.SetDefault(true);
    EXPECT_TRUE(push.IsDefault());
    push.resize(80, 24);
    push.show();
    QTest::mouseClick(&push, Qt::LeftButton);
    EXPECT_FALSE(push.GetCheck());
    // The default button's black frame.
    EXPECT_EQ(Paint(push).pixel(0, 0), QColor(Qt::black).rgb());
}

// Two separators give 6 extra pixels of height, but only when upright. Horizontally the size hint
// equals QToolBar's own.
TEST(ToolBarEx, UprightBarGrowsThreePixelsPerSeparator) {
    CToolBarEx bar(QStringLiteral("Tools"));
    bar.addAction(QStringLiteral("a"));
    bar.addSeparator();
    bar.addAction(QStringLiteral("b"));
    bar.addSeparator();
    bar.addAction(QStringLiteral("c"));
    EXPECT_EQ(bar.SeparatorCount(), 2);
    EXPECT_EQ(bar.sizeHint(), bar.QToolBar::sizeHint());
    bar.setOrientation(Qt::Vertical);
    EXPECT_EQ(bar.sizeHint().height(), bar.QToolBar::sizeHint().height() + 6);
    EXPECT_EQ(bar.sizeHint().width(), bar.QToolBar::sizeHint().width());
}

class ImagePreviewTest : public FrameTest {};

TEST_F(ImagePreviewTest, ShowsNoImageThumbnailOrTextWithItsSize) {
    QWidget dialog;
    QLabel caption(&dialog);
    CImagePreviewCtrl box(&dialog);
    box.SetCaptionLabel(&caption);
    CImageText item;
    item.kind = 0;
    // An image item with nothing loaded shows "No Image", reports false and leaves the caption
    // empty. Differing pixels show that text was drawn.
    EXPECT_FALSE(box.ShowCommand(item));
    EXPECT_TRUE(caption.text().isEmpty());
    const QImage none = box.picture();
    EXPECT_NE(none.pixel(2, 5), none.pixel(100, 100)) << "the engraved text is drawn";

    const QString file = Path("pic.bmp");
    WriteBytes(file, MakeSampleBmp(40, 30));
    // A loaded 40×30 bitmap puts its size in the caption.
    ASSERT_TRUE(box.LoadAndShow(item, file.toStdString()));
    EXPECT_EQ(caption.text(), QStringLiteral("40 x 30"));
    EXPECT_NE(box.picture().pixel(5, 5), box.picture().pixel(150, 5));

    // Bytes that are no picture leave the box as it was.
    WriteBytes(file, {1, 2, 3, 4});
    EXPECT_FALSE(box.LoadAndShow(item, file.toStdString()));
    EXPECT_EQ(caption.text(), QStringLiteral("40 x 30"));

    CImageText text;
    text.kind = 1;
    text.text = "Hello";
    text.text_colour = 0x0000FF;
    // A text item is rendered, and the caption reports the rendered size, both parts positive.
    EXPECT_TRUE(box.ShowCommand(text));
    const QStringList size = caption.text().split(QStringLiteral(" x "));
    ASSERT_EQ(size.size(), 2);
    EXPECT_GT(size[0].toInt(), 0);
    EXPECT_GT(size[1].toInt(), 0);
}

// "No Image" is drawn once for as long as it would look the same; anything drawn since, or a new font or
// size, draws it again.
TEST_F(ImagePreviewTest, NoImageIsDrawnAgainWhateverCameBetween) {
    QWidget dialog;
    CImagePreviewCtrl box(&dialog);
    const QImage none = box.picture();

    CImageText item;
    const QString file = Path("pic.bmp");
    WriteBytes(file, MakeSampleBmp(40, 30));
    ASSERT_TRUE(box.LoadAndShow(item, file.toStdString()));
    ASSERT_NE(box.picture(), none);
    box.ShowNoImage();
    // The pictures compare equal, so a repeat with the same font and size must reproduce the
    // earlier "No Image" exactly.
    EXPECT_EQ(box.picture(), none);
    box.ShowNoImage();
    EXPECT_EQ(box.picture(), none);

    QFont larger = dialog.font();
    larger.setPixelSize(40);
    dialog.setFont(larger);
    box.ShowNoImage();
    EXPECT_NE(box.picture(), none) << "drawn in the dialog's new font";

    // After a resize, "No Image" is drawn again at the box's new size.
    box.resize(200, 150);
    box.ShowNoImage();
    EXPECT_EQ(box.picture().size(), QSize(200, 150));
}

}  // namespace
// The program fits each window as it first shows: one taller than the screen scrolls its contents and
// keeps its buttons in sight, a small one widens to its caption, and one without a frame keeps the
// place and size it chose (the preview covers the whole screen).
TEST(ScreenFit, WindowsOpenInsideTheScreen) {
    // fit stays alive for the whole test, while each window below first shows.
    ScreenFit fit;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();

    QDialog tall;
    auto* column = new QVBoxLayout(&tall);
    for (int i = 0; i < 60; ++i) column->addWidget(new QLabel(QStringLiteral("line %1").arg(i), &tall));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &tall);
    column->addWidget(buttons);
    // The dialog's preferred height must exceed the screen's available area for the fit to have
    // work to do.
    ASSERT_GT(tall.sizeHint().height(), area.height());
    tall.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tall));
    EXPECT_TRUE(area.contains(tall.frameGeometry())) << tall.height();
    // The labels must sit inside a scroll area found in the dialog, with the button box outside
    // it, and the OK button must lie within the dialog.
    auto* scroll = tall.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->widget()->isAncestorOf(tall.findChildren<QLabel*>().front()));
    EXPECT_FALSE(scroll->isAncestorOf(buttons));
    const QWidget* ok = buttons->button(QDialogButtonBox::Ok);
    EXPECT_TRUE(tall.rect().contains(QRect(ok->mapTo(&tall, QPoint()), ok->size())));

    QDialog small;
    small.setWindowTitle(QStringLiteral("A caption much wider than the one label below it"));
    (new QVBoxLayout(&small))->addWidget(new QLabel(QStringLiteral("x"), &small));
    small.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&small));
    // The small dialog must be at least as wide as its caption needs.
    EXPECT_GE(small.width(), CaptionWidth(&small));

    // A frameless window covering the whole screen must keep exactly that geometry.
    QWidget frameless(nullptr, Qt::Window | Qt::FramelessWindowHint);
    frameless.setGeometry(QGuiApplication::primaryScreen()->geometry());
    frameless.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frameless));
    EXPECT_EQ(frameless.geometry(), QGuiApplication::primaryScreen()->geometry());
}

}  // namespace skenvara::test

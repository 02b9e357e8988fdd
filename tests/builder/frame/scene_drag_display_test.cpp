// Drags with the real X pointer (xdotool) on the private Xvfb, through the toolkit's own drag loop: lines
// moved down and up the scene list, a line copied with Ctrl, a palette leaf dropped on the list, a picture
// linked to a Hide, and drops refused on the dragged lines. Each drag is shot while it hovers over its
// target (the screen with the X server's cursor drawn in) and after it ends.
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <functional>

#include "builder/core/scene_doc.h"
#include "builder/frame/comm_view.h"
#include "builder/frame/main_frame.h"
#include "builder/frame/scene_data_source.h"
#include "builder/frame/scene_view.h"
#include "frame_test_support.h"
#include "server_cursor.h"

namespace skenvara::test {
namespace {

// How many pixels of two same-sized pictures agree.
double Agreement(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull()) return 0;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int same = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) same += x.pixel(col, row) == y.pixel(col, row);
    return double(same) / (x.width() * x.height());
}

class SceneDragDisplayTest : public ShownFrameTest {
protected:
    void SetUp() override {
        ShownFrameTest::SetUp();
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "needs the private Xvfb";
        ASSERT_FALSE(xdotool.isEmpty()) << "xdotool moves the X pointer";
        frame->move(20, 20);
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        for (int i = 0; i < 6; ++i) View().InsertCommand(Make(kCmdWait), true);
        RememberOrder();
        View().SelectLines({}, 0);
    }
    // Order() numbers the lines as they stand now.
    void RememberOrder() {
        original.clear();
        for (size_t i = 0; i < doc->GetCommandList().size(); ++i)
            original.push_back(doc->GetCommandList()[i]);
    }
    std::vector<int> Order() {
        std::vector<int> out;
        const CCommandList& lines = doc->GetCommandList();
        for (size_t i = 0; i < lines.size(); ++i) {
            const auto at = std::find(original.begin(), original.end(), lines[i]);
            out.push_back(at == original.end() ? -1 : int(at - original.begin()));
        }
        return out;
    }
    QPoint LineOnScreen(int line) {
        return View().viewport()->mapToGlobal(View().visualRect(View().Model().index(line)).center());
    }

    // What a shot taken while the drag hovered saw.
    struct Hover {
        bool taken = false;
        ServerCursor cursor;
        int red_pixels = 0;  // of the drag image's time text, near the cursor
    };
    // Runs the pointer from `from` to `to` with the left button down (and Ctrl when asked), hovers there,
    // and lets go. While the drag hovers over line `target` of the list, the screen is shot to `shot`.
    Hover Drag(QPoint from, QPoint to, bool ctrl, int target, const QString& shot) {
        QStringList script;
        auto add = [&](const QString& command) { script << command; };
        add(QStringLiteral("mousemove %1 %2").arg(from.x()).arg(from.y()));
        add(QStringLiteral("sleep 0.3"));
        add(QStringLiteral("mousedown 1"));
        add(QStringLiteral("sleep 0.2"));
        // A list drag starts on the first move without modifier keys; Ctrl comes once it runs.
        add(QStringLiteral("mousemove %1 %2").arg(from.x()).arg(from.y() + 3));
        add(QStringLiteral("sleep 0.2"));
        if (ctrl) add(QStringLiteral("keydown ctrl"));
        constexpr int steps = 12;
        for (int i = 1; i <= steps; ++i) {
            const QPoint at = from + (to - from) * i / steps;
            add(QStringLiteral("mousemove %1 %2").arg(at.x()).arg(at.y()));
            add(QStringLiteral("sleep 0.05"));
        }
        // A last small move makes the toolkit take the hover (and the modifiers) at the target.
        add(QStringLiteral("mousemove %1 %2").arg(to.x() + 1).arg(to.y()));
        add(QStringLiteral("sleep 2"));
        add(QStringLiteral("mouseup 1"));
        if (ctrl) add(QStringLiteral("keyup ctrl"));
        QProcess pointer;
        pointer.start(xdotool, script.join(QLatin1Char(' ')).split(QLatin1Char(' ')));
        Hover hover;
        int steady = 0;
        QTimer watch;
        watch.setInterval(40);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const LineDragState& over = View().drag_over();
            steady = over.over && over.target_line == target ? steady + 1 : 0;
            // Shot once the drag image and the cursor have settled on the target.
            if (hover.taken || steady < 6) return;
            hover.taken = true;
            QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
                QImage::Format_ARGB32_Premultiplied);
            hover.cursor = CurrentCursor();
            const QPoint at = QCursor::pos();
            // The drag image's time is pure red, in the band of the screen that the image crosses.
            for (int y = std::max(0, at.y() - 12); y < std::min(screen.height(), at.y() + 12); ++y)
                for (int x = 0; x < screen.width(); ++x) {
                    const QColor c = screen.pixelColor(x, y);
                    hover.red_pixels += c.red() > 200 && c.green() < 60 && c.blue() < 60;
                }
            {
                QPainter painter(&screen);
                painter.drawImage(at - hover.cursor.hot_spot, hover.cursor.image);
            }
            Save(screen, shot);
        });
        watch.start();
        EXPECT_TRUE(pointer.waitForStarted());
        EXPECT_TRUE(QTest::qWaitFor([&] { return pointer.state() == QProcess::NotRunning; }, 20000));
        watch.stop();
        // The drop lands once the toolkit has taken the release.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !View().dragging() && !View().drag_over().over; }, 3000));
        // The list lays its lines out again on a posted event: the next drag starts from where they are now.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return hover;
    }
    static void Save(const QImage& image, const QString& name) {
        QDir().mkpath(QStringLiteral(SKENVARA_SHOT_DIR));
        EXPECT_TRUE(image.save(QStringLiteral(SKENVARA_SHOT_DIR "/") + name, "PNG")) << name.toStdString();
    }
    void ExpectCursor(const Hover& hover, const QPixmap& expected) {
        ASSERT_TRUE(hover.taken) << "the drag never settled over its target";
        EXPECT_EQ(hover.cursor.hot_spot,
                  QPoint(CSceneDropSource::kCursorSize / 2, CSceneDropSource::kCursorSize / 2));
        EXPECT_GT(Agreement(hover.cursor.image, expected.toImage()), 0.95);
    }

    QString xdotool;
    std::vector<CCommand*> original;
};

TEST_F(SceneDragDisplayTest, LineMovedDownCopiedWithCtrlAndPaletteLeafDropped) {
    // Line 1 dragged onto line 3 lands after it.
    Hover move = Drag(LineOnScreen(1), LineOnScreen(3), false, 3, QStringLiteral("drag_move_hover.png"));
    EXPECT_EQ(Order(), (std::vector<int>{0, 2, 3, 1, 4, 5}));
    ExpectCursor(move, CSceneDropSource(true).Cursor(Qt::MoveAction));
    EXPECT_GT(move.red_pixels, 10) << "no drag image at the cursor";

    // Line 0 dragged onto line 2 with Ctrl: a copy goes before line 2.
    View().SelectLines({}, 0);
    Hover copy = Drag(LineOnScreen(0), LineOnScreen(2), true, 2, QStringLiteral("drag_copy_hover.png"));
    EXPECT_EQ(Order(), (std::vector<int>{0, 2, -1, 3, 1, 4, 5}));
    ExpectCursor(copy, CSceneDropSource(true).Cursor(Qt::CopyAction));
    EXPECT_GT(copy.red_pixels, 10) << "no drag image at the cursor";

    // The palette's Comment dropped on line 1 goes before it.
    CCommView& palette = *frame->PaletteView();
    QTreeWidgetItem* leaf = palette.Leaf(kCmdComment);
    palette.scrollToItem(leaf);
    const QPoint leaf_point = palette.viewport()->mapToGlobal(palette.visualItemRect(leaf).center());
    Hover from_palette =
        Drag(leaf_point, LineOnScreen(1), false, 1, QStringLiteral("drag_palette_hover.png"));
    ASSERT_EQ(View().GetCount(), 8);
    EXPECT_EQ(doc->GetCommandList()[1]->GetType(), kCmdComment);
    EXPECT_NE(doc->GetCommandList()[1], palette.GetItemData(leaf));
    ExpectCursor(from_palette, CSceneDropSource(true).Cursor(Qt::CopyAction));

    Save(QGuiApplication::primaryScreen()->grabWindow(frame->winId()).toImage(),
         QStringLiteral("drag_after.png"));
    EXPECT_TRUE(View().FocusRectShown());
}

TEST_F(SceneDragDisplayTest, LineMovedUpLandsBeforeItsTarget) {
    // Line 4 dragged onto line 1 lands before it, and stays the selection.
    Hover up = Drag(LineOnScreen(4), LineOnScreen(1), false, 1, QStringLiteral("drag_move_up_hover.png"));
    EXPECT_EQ(Order(), (std::vector<int>{0, 4, 1, 2, 3, 5}));
    EXPECT_EQ(View().List().GetSelectedLines(), (std::vector<size_t>{1}));
    ExpectCursor(up, CSceneDropSource(true).Cursor(Qt::MoveAction));
    EXPECT_GT(up.red_pixels, 10) << "no drag image at the cursor";
}

TEST_F(SceneDragDisplayTest, PictureDroppedOnHideLinksIt) {
    View().InsertCommand(Make(kCmdHide), true);
    View().InsertCommand(Make(kCmdImageText), true);
    RememberOrder();
    CCommand* hide = original[6];
    CCommand* picture = original[7];
    ASSERT_EQ(hide->GetType(), kCmdHide);
    ASSERT_EQ(hide->GetTarget(), nullptr);
    const QString unlinked = View().LineText(6);
    View().SelectLines({}, 0);

    // A move would put the picture before the Hide; a link leaves every line where it was.
    Hover link = Drag(LineOnScreen(7), LineOnScreen(6), false, 6, QStringLiteral("drag_link_hover.png"));
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(hide->GetTarget(), picture);
    ASSERT_TRUE(picture->GetDependents());
    EXPECT_EQ(picture->GetDependents()->size(), 1u);
    EXPECT_NE(View().LineText(6), unlinked) << "the Hide line still names no picture";
    EXPECT_EQ(View().List().GetSelectedLines(), (std::vector<size_t>{6}));
    EXPECT_TRUE(doc->IsModified());
    ExpectCursor(link, CSceneDropSource(true).Cursor(Qt::LinkAction));
    Save(QGuiApplication::primaryScreen()->grabWindow(frame->winId()).toImage(),
         QStringLiteral("drag_link_after.png"));
}

TEST_F(SceneDragDisplayTest, DropOnTheDraggedLinesChangesNothing) {
    doc->SetModifiedFlag(false);
    // One line let go over itself.
    View().SelectLines({}, 2);
    Hover self = Drag(LineOnScreen(2), LineOnScreen(2) + QPoint(40, 2), false, 2,
                      QStringLiteral("drag_onto_itself_hover.png"));
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    ExpectCursor(self, CSceneDropSource(true).Cursor(Qt::IgnoreAction));

    // Three lines, pressed on the first, let go over the last of them.
    View().SelectLines({1, 2, 3}, 1);
    Hover several =
        Drag(LineOnScreen(1), LineOnScreen(3), false, 3, QStringLiteral("drag_onto_selection_hover.png"));
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(View().List().GetSelectedLines(), (std::vector<size_t>{1, 2, 3}));
    ExpectCursor(several, CSceneDropSource(false).Cursor(Qt::IgnoreAction));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(beeps, 0) << "a refused drop is quiet; only a payload that cannot be read beeps";
}

}  // namespace
}  // namespace skenvara::test

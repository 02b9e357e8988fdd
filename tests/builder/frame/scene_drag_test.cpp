// Drag and drop inside the scene list and from the palette, driven through the list's own drag steps and
// the toolkit's drag events (the offscreen platform has no drag loop of its own): the effect rule, moves,
// links and copies, the drag states as drawn, and a list that changed under a drag.
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QScrollBar>
#include <QTest>

#include "builder/core/scene_doc.h"
#include "builder/core/scene_payload.h"
#include "builder/frame/comm_view.h"
#include "builder/frame/main_frame.h"
#include "builder/frame/scene_data_source.h"
#include "builder/frame/scene_view.h"
#include "frame_test_support.h"

namespace skenvara::test {
namespace {

class SceneDragTest : public ShownFrameTest {
protected:
    void TearDown() override {
        View().EndDrag();
        ShownFrameTest::TearDown();
    }
    CCommandList& Lines() { return doc->GetCommandList(); }
    // One letter per line: I Image/Text, H Hide, W Wait, M Media.
    void Fill(const std::string& code) {
        for (char c : code) {
            const int type = c == 'I' ? kCmdImageText : c == 'H' ? kCmdHide : c == 'M' ? kCmdMedia : kCmdWait;
            View().InsertCommand(Make(type), true);
        }
        for (size_t i = 0; i < Lines().size(); ++i) original.push_back(Lines()[i]);
        doc->SetModifiedFlag(false);
    }
    // The lines in their new order, as original positions.
    std::vector<int> Order() {
        std::vector<int> out;
        for (size_t i = 0; i < Lines().size(); ++i)
            out.push_back(int(std::find(original.begin(), original.end(), Lines()[i]) - original.begin()));
        return out;
    }
    QPoint LinePoint(int line) { return View().visualRect(View().Model().index(line)).center(); }
    QPoint BelowLastLine() { return QPoint(40, View().viewport()->height() / 2); }
    // Enters at `at` with `data`, then drops there with `modifiers`; returns the drop's result.
    bool DragAndDrop(QMimeData* data, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* viewport = View().viewport();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        QDragEnterEvent enter(at, actions, data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, actions, data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(viewport, &move);
        entered_action = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
        QDropEvent drop(at, actions, data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(viewport, &drop);
        return drop.isAccepted();
    }
    // Drags the selected lines from `pressed` (as a press there would) onto `at`.
    bool DragLines(const std::vector<size_t>& lines, int pressed, QPoint at,
                   Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        View().SelectLines(lines, pressed);
        std::unique_ptr<QMimeData> data(View().BeginDrag(pressed));
        const bool dropped = DragAndDrop(data.get(), at, modifiers);
        View().EndDrag();
        return dropped;
    }

    Qt::DropAction entered_action = Qt::IgnoreAction;
    std::vector<CCommand*> original;
};

TEST_F(SceneDragTest, MovedLinesLandAfterATargetBelowAndBeforeOneAbove) {
    Fill("WWWWW");
    EXPECT_TRUE(DragLines({1, 2}, 1, LinePoint(4)));
    EXPECT_EQ(entered_action, Qt::MoveAction);
    EXPECT_EQ(Order(), (std::vector<int>{0, 3, 4, 1, 2}));
    EXPECT_TRUE(View().IsSelected(3) && View().IsSelected(4) && !View().IsSelected(0));
    EXPECT_TRUE(doc->IsModified());

    original.clear();
    for (size_t i = 0; i < Lines().size(); ++i) original.push_back(Lines()[i]);
    EXPECT_TRUE(DragLines({3, 4}, 4, LinePoint(0)));
    EXPECT_EQ(Order(), (std::vector<int>{3, 4, 0, 1, 2}));
}

TEST_F(SceneDragTest, OneImageOntoAHideLinksCopiesWithCtrlAndMovesWithShift) {
    Fill("IWH");
    EXPECT_TRUE(DragLines({0}, 0, LinePoint(2)));
    EXPECT_EQ(entered_action, Qt::LinkAction);
    EXPECT_EQ(Lines()[2]->GetTarget(), Lines()[0]);
    EXPECT_EQ(Lines()[0]->GetDependents()->size(), 1u);
    EXPECT_EQ(View().GetSelCount(), 1);
    EXPECT_TRUE(View().IsSelected(2));

    EXPECT_TRUE(DragLines({0}, 0, LinePoint(2), Qt::ControlModifier));
    EXPECT_EQ(entered_action, Qt::CopyAction);
    ASSERT_EQ(Lines().size(), 4u);  // the copy goes before the target line
    EXPECT_EQ(Lines()[2]->GetType(), kCmdImageText);
    EXPECT_EQ(Lines()[3]->GetType(), kCmdHide);

    EXPECT_TRUE(DragLines({0}, 0, LinePoint(3), Qt::ShiftModifier));
    EXPECT_EQ(entered_action, Qt::MoveAction);
    // Dragged down, the image lands after the Hide.
    EXPECT_EQ(Order(), (std::vector<int>{1, 3, 2, 0}));  // 3: the copy
    EXPECT_EQ(beeps, 0);
}

// A drag starts on its own pressed line, where nothing can be dropped: the list must still take the enter,
// or the toolkit sends it no moves and no drop for the rest of the drag.
TEST_F(SceneDragTest, ADragEnteringOnADraggedLineDropsWhereItMovesTo) {
    Fill("WWWWW");
    View().SelectLines({1}, 1);
    std::unique_ptr<QMimeData> data(View().BeginDrag(1));
    QWidget* viewport = View().viewport();
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(LinePoint(1), actions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::IgnoreAction);
    QDragMoveEvent move(LinePoint(3), actions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(move.dropAction(), Qt::MoveAction);
    QDropEvent drop(LinePoint(3), actions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(Order(), (std::vector<int>{0, 2, 3, 1, 4}));
}

TEST_F(SceneDragTest, ADraggedLineTakesNothingAndBelowTheLinesCopiesToTheEnd) {
    Fill("WIW");
    EXPECT_FALSE(DragLines({0, 1}, 0, LinePoint(1)));
    EXPECT_EQ(entered_action, Qt::IgnoreAction);
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(doc->IsModified());

    EXPECT_TRUE(DragLines({0, 1}, 0, BelowLastLine()));
    EXPECT_EQ(entered_action, Qt::CopyAction);
    ASSERT_EQ(Lines().size(), 5u);
    EXPECT_EQ(Lines()[3]->GetType(), kCmdWait);
    EXPECT_EQ(Lines()[4]->GetType(), kCmdImageText);
}

TEST_F(SceneDragTest, PaletteDragInsertsACopyOfThePrototypeBeforeTheLine) {
    Fill("WW");
    CCommView& palette = *frame->PaletteView();
    palette.setCurrentItem(palette.Leaf(kCmdComment));
    CCommand* prototype = palette.GetItemData(palette.Leaf(kCmdComment));
    prototype->label.text = "from the palette";
    std::unique_ptr<QMimeData> data(palette.MakeDragData());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->formats(), QStringList{QStringLiteral("CopyScene1.0")});
    EXPECT_TRUE(DragAndDrop(data.get(), LinePoint(1)));
    EXPECT_EQ(entered_action, Qt::CopyAction);
    ASSERT_EQ(Lines().size(), 3u);
    EXPECT_EQ(Lines()[1]->GetType(), kCmdComment);
    EXPECT_EQ(Lines()[1]->label.text, "from the palette");
    EXPECT_NE(Lines()[1], prototype);
}

TEST_F(SceneDragTest, AListThatChangedUnderTheDragTakesNoMoveOrLink) {
    Fill("IWH");
    View().SelectLines({0}, 0);
    std::unique_ptr<QMimeData> data(View().BeginDrag(0));
    EXPECT_TRUE(View().dragging());
    // What a hand-over or any other change would do while the drag loop runs.
    View().InsertCommand(Make(kCmdWait), true);
    EXPECT_FALSE(DragAndDrop(data.get(), LinePoint(2)));
    EXPECT_EQ(Lines()[2]->GetTarget(), nullptr);
    EXPECT_TRUE(data->data(QStringLiteral("MoveScene1.0")).isEmpty());
    View().EndDrag();
    EXPECT_FALSE(View().dragging());
    // Data of an ended drag is a copy for anyone, never a move or a link.
    original.assign(Lines().size(), nullptr);
    EXPECT_FALSE(DragAndDrop(data.get(), LinePoint(2), Qt::ShiftModifier));
}

TEST_F(SceneDragTest, DragStatesAsDrawn) {
    Fill("WWWW");
    CBuilderOptions& options = doc->GetRegistry().GetOptions();
    options.drag_colour_flag = 1;
    View().SelectLines({0}, 0);
    std::unique_ptr<QMimeData> data(View().BeginDrag(0));
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(LinePoint(2), actions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(View().viewport(), &enter);
    ASSERT_EQ(View().drag_over().target_line, 2);
    // A background pixel at the far right of a line's text area.
    auto background = [&](int line) {
        const QImage shot = View().viewport()->grab().toImage();
        const QRect r = View().visualRect(View().Model().index(line));
        return shot.pixelColor(View().viewport()->width() - 3, r.center().y());
    };
    const QColor base = View().palette().color(QPalette::Base);
    const QColor highlight = View().palette().color(QPalette::Highlight);
    for (int soft : {0, 1}) {
        SCOPED_TRACE(soft ? "soft dragging" : "hard dragging");
        options.soft_dragging = soft;
        View().viewport()->update();
        EXPECT_EQ(background(0), highlight);  // the dragged line
        EXPECT_EQ(background(1), base);
        EXPECT_EQ(background(2), soft ? base : highlight);  // the drop-target line
        const LineLook target = View().GetLineLook(2);
        EXPECT_EQ(target.text, soft ? LineText::Kind : LineText::DragColour);
        EXPECT_EQ(target.shifted, soft == 1);
    }
    QDragLeaveEvent leave;
    QApplication::sendEvent(View().viewport(), &leave);
    EXPECT_FALSE(View().IsSelected(2));
    EXPECT_TRUE(View().IsSelected(0));
    View().EndDrag();
}

TEST_F(SceneDragTest, AutoScrollFollowsTheMarginThatHoldsTheDrag) {
    Fill(std::string(60, 'W'));
    auto wide = Make(kCmdWait);
    wide->label.text = std::string(400, 'x');  // wider than the list
    View().InsertCommand(std::move(wide), true);
    View().SelectLines({0}, 0);
    std::unique_ptr<QMimeData> data(View().BeginDrag(0));
    QWidget* viewport = View().viewport();
    QScrollBar* h = View().horizontalScrollBar();
    QScrollBar* v = View().verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return h->maximum() > 0 && v->maximum() > 0; }));
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    const int w = viewport->width(), ht = viewport->height();
    QDragEnterEvent enter(QPoint(w / 2, ht / 2), actions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    const struct {
        const char* where;
        QPoint at;
        int across, down;  // the sign of each scroll bar's step
    } cases[] = {
        {"middle", {w / 2, ht / 2}, 0, 0},
        {"bottom", {w / 2, ht - 4}, 0, 1},
        {"right", {w - 4, ht / 2}, 1, 0},
        {"bottom right", {w - 4, ht - 4}, 1, 1},
        {"top, already at the top", {w / 2, 4}, 0, 0},
        {"left, already at the left", {4, ht / 2}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        h->setValue(0);
        v->setValue(0);
        QDragMoveEvent move(c.at, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        EXPECT_EQ(View().AutoScrollStep(), c.across != 0 || c.down != 0);
        EXPECT_EQ(h->value() > 0, c.across > 0);
        EXPECT_EQ(v->value() > 0, c.down > 0);
        // The drop target is the line now under the cursor.
        EXPECT_EQ(View().drag_over().target_line, View().indexAt(c.at).row());
    }
    // Up and left once scrolled away from the start.
    h->setValue(h->maximum() / 2);
    v->setValue(v->maximum() / 2);
    const QPoint away(h->value(), v->value());
    QDragMoveEvent corner(QPoint(4, 4), actions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &corner);
    EXPECT_TRUE(View().AutoScrollStep());
    EXPECT_LT(h->value(), away.x());
    EXPECT_LT(v->value(), away.y());

    // Held in the bottom margin, the scroll time's timer keeps scrolling until the drag leaves.
    doc->GetRegistry().GetOptions().scroll_time = 5;
    QDragMoveEvent bottom(QPoint(w / 2, ht - 4), actions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &bottom);
    EXPECT_TRUE(QTest::qWaitFor([&] { return v->value() >= 3 * v->singleStep(); }));
    QDragLeaveEvent leave;
    QApplication::sendEvent(viewport, &leave);
    const int left_at = v->value();
    // Nothing to wait on: what is checked is that no scroll follows in a while.
    QTest::qWait(50);
    EXPECT_EQ(v->value(), left_at);
}

TEST_F(SceneDragTest, DropCursorsTellTheEffectAndOneLineFromSeveral) {
    const CSceneDropSource one(true), several(false);
    const struct {
        const char* name;
        QImage image;
    } cursors[] = {
        {"move one", one.Cursor(Qt::MoveAction).toImage()},
        {"move several", several.Cursor(Qt::MoveAction).toImage()},
        {"copy one", one.Cursor(Qt::CopyAction).toImage()},
        {"copy several", several.Cursor(Qt::CopyAction).toImage()},
        {"link", one.Cursor(Qt::LinkAction).toImage()},
        {"none", one.Cursor(Qt::IgnoreAction).toImage()},
    };
    constexpr int tip = CSceneDropSource::kCursorSize / 2;
    for (const auto& a : cursors) {
        SCOPED_TRACE(a.name);
        ASSERT_EQ(a.image.size(), QSize(CSceneDropSource::kCursorSize, CSceneDropSource::kCursorSize));
        // The toolkit puts a picture cursor's hot spot at its centre: the arrow's tip must be there, and
        // nothing above or left of it may hide the line under the cursor.
        EXPECT_EQ(qAlpha(a.image.pixel(tip, tip)), 255);
        EXPECT_EQ(qAlpha(a.image.pixel(tip - 2, tip - 2)), 0);
        EXPECT_EQ(qAlpha(a.image.pixel(0, 0)), 0);
        for (const auto& b : cursors) {
            if (&a == &b) continue;
            EXPECT_NE(a.image, b.image) << "same as " << b.name;
        }
    }
    EXPECT_EQ(one.Cursor(Qt::LinkAction).toImage(), several.Cursor(Qt::LinkAction).toImage());

    // A drag of two lines carries the several-lines cursors in place of the desktop's.
    QDrag drag(&View());
    several.GiveFeedback(drag);
    for (Qt::DropAction action : {Qt::MoveAction, Qt::CopyAction, Qt::LinkAction, Qt::IgnoreAction})
        EXPECT_EQ(drag.dragCursor(action).toImage(), several.Cursor(action).toImage()) << action;
}

TEST_F(SceneDragTest, FocusRectangleIsHiddenWhileADragIsOverTheList) {
    Fill("WWW");
    View().SelectLines({0}, 0);
    View().setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return View().hasFocus(); }));
    // The top edge of line 0's text area, where the focus rectangle runs.
    auto edge = [&] {
        const QImage shot = View().viewport()->grab().toImage();
        const QRect r = View().visualRect(View().Model().index(0));
        return shot.copy(r.left() + 16, r.top(), r.width() - 16, 1);
    };
    const QImage before = edge();
    CCommView& palette = *frame->PaletteView();
    palette.setCurrentItem(palette.Leaf(kCmdWait));
    std::unique_ptr<QMimeData> data(palette.MakeDragData());
    QDragEnterEvent enter(BelowLastLine(), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(View().viewport(), &enter);
    ASSERT_TRUE(View().drag_over().over);
    EXPECT_FALSE(View().FocusRectShown());
    const QImage during = edge();
    QDragLeaveEvent leave;
    QApplication::sendEvent(View().viewport(), &leave);
    EXPECT_TRUE(View().FocusRectShown());
    EXPECT_NE(before, during);
    EXPECT_EQ(edge(), before);
    // A drag that starts here hides it as well, until it ends.
    std::unique_ptr<QMimeData> own(View().BeginDrag(0));
    EXPECT_FALSE(View().FocusRectShown());
    View().EndDrag();
    EXPECT_TRUE(View().FocusRectShown());
}

TEST(LineLookTest, SelectedLinesDuringADrag) {
    const LineDragState none;
    const LineDragState here{true, true, 2};
    const LineDragState elsewhere{true, false, 2};
    const struct {
        const char* why;
        bool selected, entered;
        int line;
        LineDragState drag;
        bool colour_flag, soft;
        LineLook look;
    } cases[] = {
        {"unselected", false, false, 2, here, true, false, {}},
        {"selected without a drag",
         true,
         true,
         2,
         none,
         true,
         false,
         {LineBackground::Highlight, LineText::HighlightText, true, false}},
        {"dragged line under the cursor",
         true,
         true,
         2,
         here,
         true,
         false,
         {LineBackground::Highlight, LineText::HighlightText, false, false}},
        {"selected line under a foreign drag",
         true,
         true,
         2,
         elsewhere,
         true,
         false,
         {LineBackground::Highlight, LineText::DragColour, true, false}},
        {"selected line away from a foreign drag",
         true,
         true,
         1,
         elsewhere,
         true,
         false,
         {LineBackground::Highlight, LineText::HighlightText, true, false}},
        {"drop target, hard, colour",
         true,
         false,
         2,
         here,
         true,
         false,
         {LineBackground::Highlight, LineText::DragColour, false, false}},
        {"drop target, hard, no colour",
         true,
         false,
         2,
         here,
         false,
         false,
         {LineBackground::Highlight, LineText::HighlightText, false, false}},
        {"drop target, soft",
         true,
         false,
         2,
         here,
         true,
         true,
         {LineBackground::Window, LineText::Kind, false, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetLineLook(c.selected, c.entered, c.line, c.drag, c.colour_flag, c.soft), c.look) << c.why;
}

}  // namespace
}  // namespace skenvara::test

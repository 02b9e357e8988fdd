// The scene list and the palette inside the frame: indentation and the scene check with their messages
// and selected line, the delete question, the text dump, insertion from the palette and the selection
// as the user makes it.
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QTest>

#include "builder/controls/qt_font_colour.h"
#include "builder/core/scene_doc.h"
#include "builder/frame/comm_view.h"
#include "builder/frame/doc_manager.h"
#include "builder/frame/main_frame.h"
#include "builder/frame/scene_line_delegate.h"
#include "builder/frame/scene_view.h"
#include "engine/commands/simple_commands.h"
#include "frame_test_support.h"
#include "platform/util/text_measure.h"
#include "tests/support/builder_test_services.h"

namespace skenvara::test {
namespace {

// Helpers over the shown frame: Fill builds a scene from letters, Indents reads the indents back
// from the document, and ViewSelection reads the view's selected rows.
class SceneViewTest : public ShownFrameTest {
protected:
    CCommView& Palette() { return *frame->PaletteView(); }
    // Lines from a compact text: one letter per command, a lower-case letter is disabled.
    // R Repeat, U Until, W Wait, C Cls, N Comment, S Show.
    void Fill(const std::string& lines) {
        for (char c : lines) {
            // Upper-casing lets 'w' and 'W' find the same position, which indexes codes below, so
            // the two orders must match: 'W' is position 2, kCmdWait.
            const int code = std::string("RUWCNS").find(static_cast<char>(std::toupper(c)));
            const int codes[] = {kCmdRepeat, kCmdUntil, kCmdWait, kCmdCls, kCmdComment, kCmdShow};
            View().InsertCommand(Make(codes[code], std::islower(c) != 0), true);
        }
        // Clears the selection so each test begins with no line selected.
        View().SelectLines({});
    }
    std::vector<int> Indents() {
        std::vector<int> out;
        for (size_t i = 0; i < doc->GetCommandList().size(); ++i)
            out.push_back(doc->GetCommandList()[i]->indent);
        return out;
    }
    std::vector<int> ViewSelection() {
        std::vector<int> rows;
        for (const QModelIndex& index : View().selectionModel()->selectedIndexes())
            rows.push_back(index.row());
        // selectedIndexes gives no fixed order, so the rows are sorted before they are compared
        // with the expected vectors.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    void DoubleClickPalette(QPoint at) {
        QTest::mouseDClick(Palette().viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
};

// Each case fills a new scene and checks its indents, then expects CheckScene either to pass or to
// show one message and move selection, caret and current index to the offending line.
TEST_F(SceneViewTest, IndentAndCheckSceneSelectTheOffendingLine) {
    const struct {
        const char* lines;
        std::vector<int> indents;
        const char* message;  // null: the check passes
        int selected;
    } cases[] = {
        {"RCRWUU", {0, 2, 2, 4, 2, 0}, nullptr, -1},
        {"UWR", {0, 0, 0}, "Missing repeat command.", 0},
        {"WUWRU", {0, 0, 0, 0, 0}, "Missing repeat command.", 1},
        {"RRWU", {0, 2, 4, 2}, "Missing until command.", 3},
        // A disabled Until still lowers the indent but does not close the loop.
        {"RWu", {0, 2, 0}, "Missing until command.", 2},
        {"RWU", {0, 2, 0}, nullptr, -1},
        {"", {}, nullptr, -1},
    };
    // With a tab size of two, each open Repeat indents what follows by 2 and an Until drops back:
    // in "RCRWUU" the Wait sits at 4 and the last Until at 0. An Until with no Repeat is itself
    // selected, while an unclosed Repeat selects the last line, 3 in "RRWU".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        ASSERT_TRUE(frame->NewDocument());
        Fill(c.lines);
        View().SelectLines({0}, 0);
        EXPECT_EQ(Indents(), c.indents);
        messages.clear();
        EXPECT_EQ(View().CheckScene(), c.message == nullptr);
        if (c.message) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], QString::fromLatin1(c.message));
            EXPECT_EQ(ViewSelection(), std::vector<int>{c.selected});
            EXPECT_EQ(View().GetCaret(), c.selected);
            EXPECT_EQ(View().selectionModel()->currentIndex().row(), c.selected);
        } else {
            EXPECT_TRUE(messages.empty());
        }
        doc->SetModifiedFlag(false);
    }
}

TEST_F(SceneViewTest, CommandCheckFailureSelectsThatCommand) {
    // A Show without its picture fails its own check, which shows its own message.
    Fill("WSW");
    EXPECT_FALSE(View().CheckScene());
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(ViewSelection(), std::vector<int>{1});
}

TEST_F(SceneViewTest, DeleteAsksInTheSingularOrPlural) {
    Fill("WCNWC");
    View().SelectLines({1}, 1);
    // The fake answer IDNO declines the question, so DeleteSelected returns false and all five
    // lines stay.
    answers = {IDNO};
    EXPECT_FALSE(View().DeleteSelected(true));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral("Are you sure you want to delete command?"));
    EXPECT_EQ(View().GetCount(), 5);

    messages.clear();
    View().SelectLines({0, 2, 4}, 4);
    View().setFocus();
    answers = {IDYES};
    // The Delete key, with the list focused, asks the same question as DeleteSelected, now in the
    // plural.
    QTest::keyClick(&View(), Qt::Key_Delete);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral("Are you sure you want to delete commands?"));
    ASSERT_EQ(View().GetCount(), 2);
    EXPECT_EQ(doc->GetCommandList()[0]->GetType(), kCmdCls);
    EXPECT_EQ(doc->GetCommandList()[1]->GetType(), kCmdWait);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(ViewSelection().empty());
}

TEST_F(SceneViewTest, DumpWritesIndentedLinesWithCrLfAndOpensTheFile) {
    Fill("RWNU");
    doc->GetCommandList()[2]->label.text = "note";
    const QString project = Path("Intro.vdq");
    // The scene is saved first, because the dump file is named after the project file: Intro.vdq
    // gives Intro.vdq.txt.
    ASSERT_TRUE(doc->OnSaveDocument(project.toStdString()));
    ASSERT_TRUE(frame->DumpScene());
    std::string expected;
    // The expected text comes from the same Describe calls: indent spaces, the description, then
    // CRLF. For "RWNU" the indents are 0, 2, 2, 0.
    for (size_t i = 0; i < 4; ++i) {
        const CCommand* command = doc->GetCommandList()[i];
        expected += std::string(static_cast<size_t>(command->indent), ' ');
        command->Describe(expected);
        expected += "\r\n";
    }
    const std::vector<uint8_t> bytes = ReadBytes(Path("Intro.vdq.txt"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
    EXPECT_EQ(expected.substr(0, 6), "Repeat");
    // The Wait, at indent 2, starts its line with two spaces right after the first CRLF.
    EXPECT_NE(expected.find("\r\n  Wait"), std::string::npos);
    EXPECT_EQ(opened, std::vector<QString>{Path("Intro.vdq.txt")});
}

TEST_F(SceneViewTest, DumpOfAnUnsavedSceneNeedsASave) {
    Fill("W");
    // The file dialog fake returns false, as if cancelled, so the scene stays unsaved and nothing
    // is opened.
    services().run_file_dialog = ([](QFileDialog&) { return false; });
    EXPECT_FALSE(frame->DumpScene());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral("You have to save the scene."));
    EXPECT_TRUE(opened.empty());
}

// However the palette's edit is accepted (double-click, Enter, "&Current..."), the command is added at the
// end of the scene, never after the selected line: with a line inside a loop selected it would join the loop.
TEST_F(SceneViewTest, PaletteEditsAppendTheCommandAtTheEnd) {
    const struct {
        const char* name;
        std::function<void()> accept;
    } ways[] = {
        {"double-click",
         [&] { DoubleClickPalette(Palette().visualItemRect(Palette().Leaf(kCmdCls)).center()); }},
        {"Enter",
         [&] {
             Palette().setCurrentItem(Palette().Leaf(kCmdCls));
             QTest::keyClick(Palette().viewport(), Qt::Key_Return);
         }},
        {"Current...",
         [&] {
             Palette().setCurrentItem(Palette().Leaf(kCmdCls));
             frame->Action(frame_cmd::kCurrent)->trigger();
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        frame->NewDocument();
        // editor counts how often the command edit dialog runs, so the count is reset for each
        // way.
        editor.calls = 0;
        Fill("RWU");
        View().SelectLines({1}, 1);  // the Wait inside the loop
        // The prototype is taken before the edit, because a new one replaces it in the palette
        // once it is inserted.
        CCommand* old_prototype = doc->GetRegistry().GetPrototype(kCmdCls);
        way.accept();
        EXPECT_EQ(editor.calls, 1);
        EXPECT_EQ(editor.last_type, kCmdCls);
        ASSERT_EQ(View().GetCount(), 4);
        // The inserted command is the prototype object itself, compared by pointer.
        EXPECT_EQ(doc->GetCommandList()[3], old_prototype);
        // The Cls after the Until sits at indent 0, outside the loop.
        EXPECT_EQ(Indents(), (std::vector<int>{0, 2, 0, 0}));
        EXPECT_EQ(ViewSelection(), std::vector<int>{3});
        // A fresh prototype takes the taken one's place in the palette.
        EXPECT_NE(doc->GetRegistry().GetPrototype(kCmdCls), old_prototype);
        EXPECT_EQ(Palette().GetItemData(Palette().Leaf(kCmdCls)), doc->GetRegistry().GetPrototype(kCmdCls));
    }
    // The empty space right of the text is part of the row.
    const QRect row = Palette().visualItemRect(Palette().Leaf(kCmdCls));
    // Three pixels from the viewport's right edge, at the row's vertical centre.
    DoubleClickPalette(QPoint(Palette().viewport()->width() - 3, row.center().y()));
    // The four lines left by the last way, plus this one, make five.
    ASSERT_EQ(View().GetCount(), 5);
    EXPECT_EQ(doc->GetCommandList()[4]->GetType(), kCmdCls);
}

// None of these double-clicks adds a line: a cancelled edit, a click on the root, and one in the
// empty space five pixels below the last leaf, kCmdHideHtml.
TEST_F(SceneViewTest, PaletteDoubleClickThatInsertsNothing) {
    Fill("WW");
    const struct {
        const char* name;
        int editor_result;
        std::function<QPoint()> where;
        int edits;
    } cases[] = {
        {"cancelled dialog", IDCANCEL,
         [&] { return Palette().visualItemRect(Palette().Leaf(kCmdWait)).center(); }, 1},
        {"root", IDOK, [&] { return Palette().visualItemRect(Palette().Root()).center(); }, 0},
        {"below the last leaf", IDOK,
         [&] { return QPoint(20, Palette().visualItemRect(Palette().Leaf(kCmdHideHtml)).bottom() + 5); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor.calls = 0;
        editor.result = c.editor_result;
        // Wait is made current each time, so the root and empty-space cases show that a current
        // item alone does not start an edit.
        Palette().setCurrentItem(Palette().Leaf(kCmdWait));
        DoubleClickPalette(c.where());
        // Only the cancelled case opens the editor, once.
        EXPECT_EQ(editor.calls, c.edits);
        EXPECT_EQ(View().GetCount(), 2);
    }
}

TEST_F(SceneViewTest, AddAppendsAndInsertGoesBeforeTheCaret) {
    frame->Action(frame_cmd::kInsert)->trigger();  // into an empty list: line 0
    ASSERT_EQ(View().GetCount(), 1);
    Fill("WWWWWWWWW");
    View().SelectLines({3}, 3);
    Palette().setCurrentItem(Palette().Leaf(kCmdCls));
    frame->Action(frame_cmd::kAdd)->trigger();
    ASSERT_EQ(View().GetCount(), 11);
    EXPECT_EQ(doc->GetCommandList()[10]->GetType(), kCmdCls);
    EXPECT_EQ(ViewSelection(), std::vector<int>{10});
    View().SelectLines({2}, 2);
    frame->Action(frame_cmd::kInsert)->trigger();
    EXPECT_EQ(doc->GetCommandList()[2]->GetType(), kCmdCls);
    EXPECT_EQ(ViewSelection(), std::vector<int>{2});
    // Neither Add nor Insert opens the edit dialog.
    EXPECT_EQ(editor.calls, 0);
}

TEST_F(SceneViewTest, ClicksReachTheListsSelectionAndCaret) {
    Fill("WCNW");
    auto click = [&](int row, Qt::KeyboardModifiers mods) {
        const QRect rect = View().visualRect(View().Model().index(row));
        QTest::mouseClick(View().viewport(), Qt::LeftButton, mods, rect.center());
    };
    click(1, Qt::NoModifier);
    // A plain click on row 1, then a Control-click on row 3, selects both, and the caret follows
    // the last click.
    click(3, Qt::ControlModifier);
    // The selection is read from List(), as line numbers, not from the selection model.
    EXPECT_EQ(View().List().GetSelectedLines(), (std::vector<size_t>{1, 3}));
    EXPECT_EQ(View().GetCaret(), 3);
    EXPECT_TRUE(frame->Action(frame_cmd::kDelete)->isEnabled());
    // Deactivate and Activate All mark the scene modified and change the commands.
    doc->SetModifiedFlag(false);
    frame->Action(frame_cmd::kDeactivate)->trigger();
    EXPECT_TRUE(doc->GetCommandList()[1]->IsDisabled());
    EXPECT_TRUE(doc->GetCommandList()[3]->IsDisabled());
    EXPECT_FALSE(doc->GetCommandList()[0]->IsDisabled());
    EXPECT_TRUE(doc->IsModified());
    frame->Action(frame_cmd::kActivateAll)->trigger();
    EXPECT_FALSE(doc->GetCommandList()[3]->IsDisabled());
}

TEST_F(SceneViewTest, EnterEditsTheCaretLine) {
    Fill("WCW");
    View().SelectLines({1}, 1);
    View().setFocus();
    doc->SetModifiedFlag(false);
    QTest::keyClick(&View(), Qt::Key_Return);
    EXPECT_EQ(editor.calls, 1);
    EXPECT_EQ(editor.last_type, kCmdCls);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(SceneViewTest, TabMovesBetweenPaletteAndList) {
    // Focus only moves inside the active window, so the frame is activated and waited on before
    // the Tab presses.
    QApplication::setActiveWindow(frame.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    View().setFocus();
    ASSERT_TRUE(View().hasFocus());
    QTest::keyClick(&View(), Qt::Key_Tab);
    EXPECT_TRUE(Palette().hasFocus());
    QTest::keyClick(&Palette(), Qt::Key_Tab);
    EXPECT_TRUE(View().hasFocus());
}

TEST_F(SceneViewTest, NewOptionsKeepTheSelectionAndChangeTheLines) {
    Fill("RWWU");
    View().SelectLines({1, 2}, 2);
    const int line_height = View().visualRect(View().Model().index(1)).height();
    CBuilderOptions& options = doc->GetRegistry().GetOptions();
    options.tab_size = 4;
    options.normal_font.height = -30;
    // With a tab size of 4, the two Waits inside the loop move from indent 2 to 4, while selection
    // {1, 2} and caret 2 survive the relayout.
    View().OptionsChanged();
    EXPECT_EQ(Indents(), (std::vector<int>{0, 4, 4, 0}));
    EXPECT_EQ(ViewSelection(), (std::vector<int>{1, 2}));
    EXPECT_EQ(View().GetCaret(), 2);
    EXPECT_GT(View().visualRect(View().Model().index(1)).height(), line_height);
}

// Lines end before the list's row limit, however long the text or deep the indent: a line past it starts
// further left, or is cut with "  >>" (a line of 30,000 pixels and more got no mark before).
TEST(SceneLineFit, LongAndDeepLinesStayInsideTheRowLimit) {
    CBuilderOptions options;
    SceneLineDelegate delegate(options, nullptr);
    // Widths are measured in the row font that the options give a comment.
    const QFontMetrics metrics(QFontFromLogFont(options.GetRowFont(CComment())));
    const int limit = kListRowLimit;
    const int mark = metrics.horizontalAdvance(QString::fromLatin1(kCutMark.data(), kCutMark.size()));
    const int w = metrics.horizontalAdvance(QLatin1Char('W'));
    const struct {
        const char* why;
        int indent;
        int length;  // of the comment, in characters
        bool cut;
    } cases[] = {
        {"a short line keeps its place and text", 4, 20, false},
        {"a line just short of the limit keeps its text", 0, (limit - 100) / metrics.horizontalAdvance('x'),
         false},
        {"a long line is cut with the mark", 0, 2 * limit / metrics.horizontalAdvance('x'), true},
        {"a deep line moves left and is cut", limit / 4, 200, true},
    };
    // The lengths follow from the limit: the second case fills at most limit - 100 pixels with 'x'
    // and the third twice the limit. In the fourth, an indent of limit/4 alone would start the
    // text at 16 + 2 x limit + 3, so it must move left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        CComment comment;
        comment.indent = c.indent;
        const QString text(c.length, QLatin1Char('x'));
        const SceneLineDelegate::FittedText fitted = delegate.Fit(comment, text);
        EXPECT_LE(fitted.x + metrics.horizontalAdvance(fitted.text), limit);
        // Wherever the line starts, at least twenty 'W' widths and the cut mark still fit before
        // the limit.
        EXPECT_LE(fitted.x, limit - 20 * w - mark);
        EXPECT_EQ(fitted.text.endsWith(QStringLiteral("  >>")), c.cut);
        if (!c.cut) {
            EXPECT_EQ(fitted.text, text);
            // With indent 4 the text starts at 16 + 32 + 3 = 51 pixels.
            EXPECT_EQ(fitted.x, 16 + 8 * c.indent + 3);  // after the icon, indent x 8 + 3
        } else {
            // The longest part of the text that fits with the mark.
            EXPECT_GT(fitted.x + metrics.horizontalAdvance(fitted.text) + metrics.horizontalAdvance('x'),
                      limit);
        }
    }
}

}  // namespace
}  // namespace skenvara::test

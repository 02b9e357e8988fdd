// Cut, Copy and Paste of scene lines through the clipboard, and what closing a scene does to copied lines
// under each clipboard-on-exit option.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

#include "builder/core/scene_doc.h"
#include "builder/frame/main_frame.h"
#include "builder/frame/scene_view.h"
#include "frame_test_support.h"

namespace skenvara::test {
namespace {

class ClipboardTest : public ShownFrameTest {
protected:
    void SetUp() override {
        QGuiApplication::clipboard()->clear();
        ShownFrameTest::SetUp();
    }
    void TearDown() override {
        QGuiApplication::clipboard()->clear();
        ShownFrameTest::TearDown();
    }
    CCommandList& Lines() { return doc->GetCommandList(); }
    // An Image/Text, a Wait and a Show on the image.
    void FillImageWaitShow() {
        View().InsertCommand(Make(kCmdImageText), true);
        View().InsertCommand(Make(kCmdWait), true);
        View().InsertCommand(Make(kCmdShow), true);
        Lines()[2]->SetTarget(Lines()[0]);
        Lines()[0]->AddDependent(Lines()[2]);
        doc->SetModifiedFlag(false);
    }
    std::vector<int> Types() {
        std::vector<int> out;
        for (size_t i = 0; i < Lines().size(); ++i) out.push_back(Lines()[i]->GetType());
        return out;
    }
    void Trigger(int id) {
        frame->UpdateCommandUI();
        QAction* action = frame->Action(id);
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
    }
};

TEST_F(ClipboardTest, CopyWritesOnlyTheSceneFormatAndPasteInsertsAfterTheOneSelectedLine) {
    FillImageWaitShow();
    frame->UpdateCommandUI();
    EXPECT_FALSE(frame->Action(frame_cmd::kPaste)->isEnabled());
    View().SelectLines({0, 2}, 2);
    Trigger(frame_cmd::kCopy);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->formats(), QStringList{QStringLiteral("CopyScene1.0")});
    EXPECT_FALSE(doc->IsModified());

    View().SelectLines({1}, 1);
    Trigger(frame_cmd::kPaste);
    EXPECT_EQ(Types(), (std::vector<int>{kCmdImageText, kCmdWait, kCmdImageText, kCmdShow, kCmdShow}));
    // The pasted Show names the pasted image, which lists it among its dependents.
    EXPECT_EQ(Lines()[3]->GetTarget(), Lines()[2]);
    ASSERT_EQ(Lines()[2]->GetDependents()->size(), 1u);
    EXPECT_EQ(Lines()[2]->GetDependents()->entries()[0], Lines()[3]);
    EXPECT_EQ(Lines()[0]->GetDependents()->size(), 1u);
    EXPECT_EQ(View().GetCaret(), 3);
    EXPECT_TRUE(View().IsSelected(2) && View().IsSelected(3) && !View().IsSelected(1));
    EXPECT_TRUE(doc->IsModified());

    // Two lines selected: the paste goes to the end.
    View().SelectLines({0, 1}, 1);
    Trigger(frame_cmd::kPaste);
    EXPECT_EQ(Lines().size(), 7u);
    EXPECT_EQ(Lines()[6]->GetTarget(), Lines()[5]);
    EXPECT_EQ(beeps, 0);
}

TEST_F(ClipboardTest, CutRemovesTheLinesAndPastedBackTheyFindTheirTarget) {
    // Wait, Image A, Image B, Show -> B: cutting the Wait and the Show moves B to line 1.
    View().InsertCommand(Make(kCmdWait), true);
    View().InsertCommand(Make(kCmdImageText), true);
    View().InsertCommand(Make(kCmdImageText), true);
    View().InsertCommand(Make(kCmdShow), true);
    CCommand* b = Lines()[2];
    Lines()[3]->SetTarget(b);
    b->AddDependent(Lines()[3]);
    View().SelectLines({0, 3}, 3);
    Trigger(frame_cmd::kCut);
    EXPECT_TRUE(messages.empty());  // no question for a cut
    ASSERT_EQ(Lines().size(), 2u);
    EXPECT_EQ(b->GetDependents()->size(), 0u);
    View().SelectLines({}, 0);
    Trigger(frame_cmd::kPaste);
    ASSERT_EQ(Lines().size(), 4u);
    EXPECT_EQ(Lines()[3]->GetTarget(), b);
}

TEST_F(ClipboardTest, PasteBeepsAndChangesNothingWithoutUsableLines) {
    FillImageWaitShow();
    const std::vector<int> before = Types();
    EXPECT_FALSE(View().Paste());  // empty clipboard
    QGuiApplication::clipboard()->setText(QStringLiteral("just text"));
    EXPECT_FALSE(View().Paste());
    auto* damaged = new QMimeData;
    damaged->setData(QStringLiteral("CopyScene1.0"), QByteArray("\x66\x66\xc9\x41\x01\x00\x00\x00\x10", 9));
    QGuiApplication::clipboard()->setMimeData(damaged);
    EXPECT_FALSE(View().Paste());
    EXPECT_EQ(beeps, 3);
    EXPECT_EQ(Types(), before);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(ClipboardTest, ClosingTheSceneFollowsTheClipboardOption) {
    const struct {
        int option;
        int answer;  // to "keep data on the clipboard?", 0 when none is expected
        bool kept;
    } cases[] = {
        {0, 0, true},
        {1, 0, false},
        {2, IDYES, true},
        {2, IDNO, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "option " << c.option << " answer " << c.answer);
        ASSERT_TRUE(frame->NewDocument());
        FillImageWaitShow();
        doc->GetRegistry().GetOptions().clipboard_on_exit = c.option;
        View().SelectLines({0, 2}, 2);
        ASSERT_TRUE(View().CopyToClipboard(false));
        messages.clear();
        if (c.answer) answers = {c.answer};
        ASSERT_TRUE(frame->NewDocument());
        EXPECT_EQ(messages.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(messages[0], QStringLiteral("Are you sure you want to keep data on the clipboard?"));
        }
        EXPECT_EQ(CSceneView::ClipboardHasScene(), c.kept);
        if (!c.kept) continue;
        // Kept lines paste into the new scene with their own link.
        ASSERT_TRUE(View().Paste());
        EXPECT_EQ(Types(), (std::vector<int>{kCmdImageText, kCmdShow}));
        EXPECT_EQ(Lines()[1]->GetTarget(), Lines()[0]);
    }
    // Text that is not ours is never cleared.
    doc->GetRegistry().GetOptions().clipboard_on_exit = 1;
    QGuiApplication::clipboard()->setText(QStringLiteral("someone else's"));
    ASSERT_TRUE(frame->NewDocument());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("someone else's"));
}

}  // namespace
}  // namespace skenvara::test

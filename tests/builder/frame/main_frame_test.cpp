// The main frame: command enabling, open and save with their refusals and prompts, placement, recent
// files, Always On Top and file drops.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "builder/controls/tool_bar_ex.h"
#include "builder/core/build_number.h"
#include "builder/core/scene_doc.h"
#include "builder/frame/comm_view.h"
#include "builder/frame/doc_manager.h"
#include "builder/frame/main_frame.h"
#include "builder/frame/scene_view.h"
#include "builder/frame/upgrade_warning_dlg.h"
#include "builder/preview/client_test_wnd.h"
#include "builder/profile/builder_profile.h"
#include "engine/scene/scene_archive.h"
#include "frame_test_support.h"
#include "platform/util/browser.h"
#include "tests/builder/dialogs/dialog_test_support.h"
#include "tests/support/builder_test_services.h"
#include "tests/support/old_scene_writer.h"

namespace skenvara::test {
namespace {

using namespace frame_cmd;

class MainFrameTest : public FrameTest {
protected:
    // Each test gets a fresh frame on a new document. The frame is not shown; tests that need a
    // visible window call show themselves.
    void SetUp() override {
        FrameTest::SetUp();
        doc = std::make_unique<CSceneDoc>();
        frame = std::make_unique<CMainFrame>(services(), *doc);
    }
    void TearDown() override {
        // The frame is reset before the document because it was built with a reference to that
        // document.
        frame.reset();
        doc.reset();
        // Drops the dialog hook, which captures this fixture.
        services().run_file_dialog = {};
        FrameTest::TearDown();
    }
    CSceneView& View() { return *frame->SceneView(); }
    bool Enabled(int id) { return frame->Action(id)->isEnabled(); }
    // The Save As dialog answers with `path` (empty: cancelled) and records the name it proposed.
    void AnswerFileDialog(const QString& path) {
        // Every dialog that opens is counted, whether it is accepted or cancelled, so a test can
        // tell whether a save prompted at all.
        services().run_file_dialog = ([this, path](QFileDialog& dialog) {
            ++dialogs;
            if (path.isEmpty()) return false;
            dialog.selectFile(path);
            return true;
        });
    }
    void FillScene(const std::vector<int>& codes) {
        // Inserts the commands one after another, then clears the selection so the scene starts
        // with no line selected, as state C expects.
        for (int code : codes) View().InsertCommand(Make(code), true);
        View().SelectLines({});
    }

    std::unique_ptr<CSceneDoc> doc;
    std::unique_ptr<CMainFrame> frame;
    int dialogs = 0;
};

// Which commands are enabled in four states: A an empty scene with the palette's root selected, B an
// empty scene with a palette leaf selected, C three lines none selected, D three lines one selected.
TEST_F(MainFrameTest, CommandsFollowTheirEnablingRules) {
    // One row per command: whether it is enabled in states A, B, C and D.
    struct Rule {
        int id;
        bool a, b, c, d;
    };
    const Rule rules[] = {
        {kNew, 1, 1, 1, 1},
        {kOpen, 1, 1, 1, 1},
        {kSave, 1, 1, 1, 1},
        {kSaveAs, 1, 1, 1, 1},
        {kExit, 1, 1, 1, 1},
        {kRefresh, 1, 1, 1, 1},
        {kCleanCache, 1, 1, 1, 1},
        {kHelp, 1, 1, 1, 1},
        {kAbout, 1, 1, 1, 1},
        {kSupport, 1, 1, 1, 1},
        {kHomepage, 1, 1, 1, 1},
        {kReuse, 1, 1, 1, 1},
        {kToolbar, 1, 1, 1, 1},
        {kStatusBar, 1, 1, 1, 1},
        {kAlwaysOnTop, 1, 1, 1, 1},
        // Make needs a scene; an empty player and the 4.0 make ask for one themselves.
        {kMake, 0, 0, 1, 1},
        {kMakeEmpty, 1, 1, 1, 1},
        {kMakeV4, 1, 1, 1, 1},
        // Made by windows that are not wired in yet.
        {kMakeHtmlPresentation, 0, 0, 0, 0},
        {kMakeFlashPresentation, 0, 0, 0, 0},
        {kCut, 0, 0, 0, 1},
        {kCopy, 0, 0, 0, 1},
        {kPaste, 0, 0, 0, 0},  // the clipboard holds no scene lines
        {kOptions, 1, 1, 1, 1},
        {kStartWindow, 1, 1, 1, 1},
        {kUpgradeWarning, 1, 1, 1, 1},
        {kFlashIntro, 1, 1, 1, 1},
        {kWizard, 0, 0, 0, 0},
        {kDelete, 0, 0, 0, 1},
        {kDeactivate, 0, 0, 0, 1},
        {kActivate, 0, 0, 0, 1},
        {kSelectAll, 0, 0, 1, 1},
        {kPreview, 0, 0, 1, 1},
        {kActivateAll, 0, 0, 1, 1},
        {kCurrent, 0, 1, 1, 1},
        {kAdd, 0, 1, 1, 1},
        {kInsert, 0, 1, 1, 1},
    };
    // Takes a pointer to one of the four bool members, so the same loop checks any column.
    // UpdateCommandUI recomputes the enabled states before they are read.
    auto check = [&](const char* state, bool Rule::*column) {
        frame->UpdateCommandUI();
        for (const Rule& rule : rules)
            EXPECT_EQ(Enabled(rule.id), rule.*column) << "state " << state << ", command " << rule.id;
    };
    // State A: the palette's root is selected and the scene is empty.
    frame->PaletteView()->setCurrentItem(frame->PaletteView()->Root());
    check("A", &Rule::a);
    // State B: a palette leaf is selected, which is what enables Current, Add and Insert on an
    // empty scene.
    frame->PaletteView()->setCurrentItem(frame->PaletteView()->Leaf(kCmdWait));
    check("B", &Rule::b);
    FillScene({kCmdWait, kCmdCls, kCmdComment});
    check("C", &Rule::c);
    View().SelectLines({1}, 1);
    check("D", &Rule::d);
}

TEST_F(MainFrameTest, WizardIsEnabledOnceSomebodyHandlesIt) {
    int requests = 0;
    // Connecting a receiver to the wizard signal is what enables kWizard; in the table test
    // nothing is connected, so it stays off there.
    QObject::connect(frame.get(), &CMainFrame::wizardRequested, [&] { ++requests; });
    frame->UpdateCommandUI();
    ASSERT_TRUE(Enabled(kWizard));
    // Triggering the action emits wizardRequested exactly once.
    frame->Action(kWizard)->trigger();
    EXPECT_EQ(requests, 1);
}

TEST_F(MainFrameTest, ZeroByteFileOpensAsAnEmptyUnmodifiedScene) {
    // The scene has content but no unsaved changes, so opening replaces it without any question.
    FillScene({kCmdWait});
    doc->SetModifiedFlag(false);
    const QString path = Path("empty.vdq");
    // The file is zero bytes long.
    WriteBytes(path, {});
    ASSERT_TRUE(frame->OpenDocumentFile(path));
    EXPECT_EQ(View().GetCount(), 0);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetPathName(), path.toStdString());
    // The title is the file name, then the toolkit's "[*]" marker placeholder, then the program's
    // name.
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("empty.vdq[*] - Skenvara"));
    EXPECT_FALSE(frame->isWindowModified());
    EXPECT_TRUE(messages.empty());
}

// The title bar marks unsaved changes (the toolkit's "[*]") until the scene is saved.
TEST_F(MainFrameTest, TitleMarksUnsavedChanges) {
    EXPECT_FALSE(frame->isWindowModified());
    frame->AddCommand(Make(kCmdWait));
    EXPECT_TRUE(frame->isWindowModified());
    View().SelectLines({0});
    // Delete asks for confirmation, and IDYES is scripted as the answer.
    answers.push_back(IDYES);
    frame->Action(kDelete)->trigger();
    // Deleting the only line leaves an empty scene that still counts as changed.
    EXPECT_TRUE(frame->isWindowModified());
    AnswerFileDialog(Path("marked.vdq"));
    ASSERT_TRUE(frame->SaveDocumentAs());
    EXPECT_FALSE(frame->isWindowModified());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("marked.vdq[*] - Skenvara"));
}

TEST_F(MainFrameTest, OlderAcceptedVersionsOpenAndSaveAsTheCurrentVersion) {
    // Each accepted older version opens. 25.1 is the version Save writes, checked below.
    for (float version : {1.0f, 3.0f, 24.8f, 25.0f}) {
        SCOPED_TRACE(version);
        const QString path = Path(QStringLiteral("old-%1.vdq").arg(version));
        // WriteOldScene builds a five-command scene in the given version's format, which is why
        // every open counts 5 lines.
        const ByteBuffer bytes = WriteOldScene(version);
        WriteBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        ASSERT_TRUE(frame->OpenDocumentFile(path));
        EXPECT_EQ(View().GetCount(), 5);
        EXPECT_FALSE(doc->IsModified());
    }
    // Save goes to the last opened file without a dialog and rewrites it in the current format:
    // the header text first, then version 25.1.
    ASSERT_TRUE(frame->SaveDocument());
    const std::vector<uint8_t> saved = ReadBytes(QString::fromStdString(doc->GetPathName()));
    ArchiveReader ar(saved);
    EXPECT_EQ(ar.ReadString(), SceneHeaderText());
    EXPECT_EQ(ar.ReadFloat(), 25.1f);
}

// Every refusal names the file with "cannot be opened." and leaves the open scene and its path alone.
TEST_F(MainFrameTest, RefusedFilesKeepTheOpenScene) {
    const QString good = Path("good.vdq");
    WriteProject(good, {kCmdWait, kCmdCls, kCmdComment});
    ASSERT_TRUE(frame->OpenDocumentFile(good));

    // Builds a bare archive: the header string, the version float, then a command count of zero.
    auto scene_bytes = [](const std::string& header, float version) {
        ArchiveWriter w;
        w.WriteString(header);
        w.WriteFloat(version);
        w.WriteInt(0);
        return std::vector<uint8_t>(w.bytes().begin(), w.bytes().end());
    };
    // Cuts the last six bytes off a valid three-command file, so the header still reads but the
    // command list ends early.
    std::vector<uint8_t> truncated = ReadBytes(good);
    truncated.resize(truncated.size() - 6);
    // A refused header or version says only that the file cannot be opened; a damaged command list says
    // what the archive found first.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* first_message;  // null: only the open's own message
    } cases[] = {
        {"bad header", scene_bytes("Some Other Archive", 25.1f), nullptr},
        {"unknown version", scene_bytes(SceneHeaderText(), 25.15f), nullptr},
        {"shorter than the header", {0x05, 'S', 'k'}, nullptr},
        {"truncated body", truncated, "Unexpected file format."},
    };
    // Every case writes the same bad.vdq, overwriting the previous case's bytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        const QString path = Path(QStringLiteral("bad.vdq"));
        WriteBytes(path, c.bytes);
        EXPECT_FALSE(frame->OpenDocumentFile(path));
        // One message, or two when the archive reports its own error before the open's refusal.
        ASSERT_EQ(messages.size(), c.first_message ? 2u : 1u);
        if (c.first_message) {
            EXPECT_EQ(messages[0], QString::fromUtf8(c.first_message));
        }
        // The refusal gives the full path, a blank line, then the sentence.
        EXPECT_EQ(messages.back(), path + QStringLiteral("\n\ncannot be opened."));
        EXPECT_EQ(View().GetCount(), 3);
        EXPECT_EQ(doc->GetPathName(), good.toStdString());
    }
    // A missing file is refused too and leaves the three lines in place; its messages are not
    // counted here.
    EXPECT_FALSE(frame->OpenDocumentFile(Path("missing.vdq")));
    EXPECT_EQ(View().GetCount(), 3);
}

TEST_F(MainFrameTest, SaveAsWritesTheHeaderAndVersionAndAdoptsThePath) {
    FillScene({kCmdRepeat, kCmdWait, kCmdUntil});
    const QString path = Path("Intro.vdq");
    AnswerFileDialog(path);
    ASSERT_TRUE(frame->Action(kSave)->isEnabled());
    // The scene is untitled, so Save falls through to the Save As dialog.
    frame->Action(kSave)->trigger();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(doc->GetPathName(), path.toStdString());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Intro.vdq[*] - Skenvara"));
    const std::vector<uint8_t> saved = ReadBytes(path);
    ArchiveReader ar(saved);
    EXPECT_EQ(ar.ReadString(), SceneHeaderText());
    EXPECT_EQ(ar.ReadFloat(), 25.1f);
    // After the header and the version comes the command count, 3 for the three lines.
    EXPECT_EQ(ar.ReadInt(), 3);
    // A second Save goes to the same file without a dialog.
    frame->Action(kSave)->trigger();
    EXPECT_EQ(dialogs, 1);
}

TEST_F(MainFrameTest, SaveChangesPromptDecidesWhetherNewGoesOn) {
    // Each case gives the answer to "Save changes?", whether the scene has a path, whether Save As
    // accepts, and then whether New goes on and whether the target file exists afterwards.
    const struct {
        const char* name;
        int answer;
        bool has_path;
        bool dialog_accepts;
        bool goes_on;
        bool file_written;
    } cases[] = {
        {"cancel", IDCANCEL, false, false, false, false},
        {"no", IDNO, false, false, true, false},
        {"yes with a path", IDYES, true, false, true, true},
        {"yes, Save As chosen", IDYES, false, true, true, true},
        {"yes, Save As cancelled", IDYES, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh frame and document for each case; the old frame is reset before the document it
        // references is replaced.
        frame.reset();
        doc = std::make_unique<CSceneDoc>();
        frame = std::make_unique<CMainFrame>(services(), *doc);
        const QString target = Path(QStringLiteral("%1.vdq").arg(c.name));
        if (c.has_path) {
            // An empty project is opened and then deleted, so the file's existence afterwards
            // shows only whether the save wrote it again.
            WriteProject(target, {});
            ASSERT_TRUE(frame->OpenDocumentFile(target));
            QFile::remove(target);
        }
        FillScene({kCmdWait, kCmdCls});
        AnswerFileDialog(c.dialog_accepts ? target : QString());
        messages.clear();
        // Exactly one scripted answer, for the save question.
        answers = {c.answer};
        EXPECT_EQ(frame->NewDocument(), c.goes_on);
        ASSERT_EQ(messages.size(), 1u);
        // A scene without a path is called "Untitled" in the question.
        const QString title = c.has_path ? QFileInfo(target).fileName() : QStringLiteral("Untitled");
        EXPECT_EQ(messages[0], QStringLiteral("Save changes to %1?").arg(title));
        // When New goes on the scene is emptied; otherwise the two lines stay.
        EXPECT_EQ(View().GetCount(), c.goes_on ? 0 : 2);
        EXPECT_EQ(QFileInfo::exists(target), c.file_written);
    }
    // A save that fails (its folder is gone) stops New and says why.
    QDir(Path("")).mkpath(QStringLiteral("gone"));
    const QString lost = Path("gone/lost.vdq");
    WriteProject(lost, {});
    ASSERT_TRUE(frame->OpenDocumentFile(lost));
    FillScene({kCmdWait});
    // Removing the folder after the open makes the save to that path fail.
    QDir(Path("gone")).removeRecursively();
    messages.clear();
    answers = {IDYES};
    EXPECT_FALSE(frame->NewDocument());
    // Two messages: the save question, then the message about the failed save.
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(View().GetCount(), 1);
    EXPECT_TRUE(doc->IsModified());

    // Nothing to save: no question at all.
    doc->SetModifiedFlag(false);
    messages.clear();
    // With the flag cleared, New goes on without asking anything.
    EXPECT_TRUE(frame->NewDocument());
    EXPECT_TRUE(messages.empty());
}

TEST_F(MainFrameTest, ClosingAsksToSaveAndCancelKeepsTheWindow) {
    frame->show();
    FillScene({kCmdWait});
    answers = {IDCANCEL};
    // close() returns false when the save question is cancelled.
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    answers = {IDNO};
    EXPECT_TRUE(frame->close());
}

TEST(MainFramePlacement, StoredPlacementIsUsedOnlyWhenSound) {
    // One 1024 x 768 screen serves as the primary screen, the free area and the only screen.
    const QRect primary(0, 0, 1024, 768);
    const QList<QRect> screens{primary};
    // The fallback placement is a fifth of the way in: 1024 / 5 = 204.8 gives 204 and 768 / 5 =
    // 153.6 gives 153, with the 770 x 460 first-start size.
    const QRect fallback(204, 153, 770, 460);
    const struct {
        const char* stored;
        QRect expected;
    } cases[] = {
        {"", fallback},
        {"10,20,300,200", QRect(10, 20, 300, 200)},
        {" 10, 20, 300, 200", QRect(10, 20, 300, 200)},
        {"10,20,0,200", fallback},
        {"10,20,300,-5", fallback},
        {"10,20,300", fallback},
        {"10,20,300,200,5", fallback},
        {"a,b,c,d", fallback},
        {"5000,5000,300,200", fallback},
        {"-280,100,300,200", QRect(-280, 100, 300, 200)},
        {"10,20,99999999,200", fallback},
        // Far edges that do not fit in an int.
        {"2147483600,20,300,200", fallback},
        {"10,2147483600,300,200", fallback},
        {"-2147483648,20,300,200", fallback},
    };
    // Accepted: four comma-separated integers (leading spaces allowed) with a positive size and
    // part of the rectangle on a screen; for example, x -280 with width 300 reaches x 20. Refused:
    // an empty text, a missing, extra or non-numeric field, a zero or negative size, a rectangle
    // off the screen, a very large width, and far edges beyond the int range.
    for (const auto& c : cases)
        EXPECT_EQ(CMainFrame::InitialPlacement(QString::fromLatin1(c.stored), primary, primary, screens),
                  c.expected)
            << c.stored;
}

// A 1024 x 768 screen at the toolkit's scales: the first placement stays a fifth of the way in where the
// frame fits, and moves left and narrows where it would run off the screen's free area.
TEST(MainFramePlacement, TheFirstPlacementStaysOnAScaledScreen) {
    // The heights 460, 368, 307 and 230 are three fifths of each screen height, rounded down. At
    // 1.25x, 819 / 5 = 163 but 163 + 770 runs past 819, so x becomes 819 - 770 = 49, and y is 614
    // / 5 = 122.
    const struct {
        QRect screen;
        QRect expected;
    } cases[] = {
        {QRect(0, 0, 1024, 768), QRect(204, 153, 770, 460)},  // 1x
        {QRect(0, 0, 819, 614), QRect(49, 122, 770, 368)},    // 1.25x
        {QRect(0, 0, 683, 512), QRect(0, 102, 683, 307)},     // 1.5x
        {QRect(0, 0, 512, 384), QRect(0, 76, 512, 230)},      // 2x
    };
    for (const auto& c : cases) {
        // A panel along the top takes the first 30 pixels of the free area.
        const QRect area = c.screen.adjusted(0, 30, 0, 0);
        // Here the free area is the whole screen.
        EXPECT_EQ(CMainFrame::InitialPlacement({}, c.screen, c.screen, {c.screen}), c.expected)
            << c.screen.width();
        // With a 30-pixel panel across the top, the placement has to lie entirely inside what is
        // left.
        EXPECT_TRUE(area.contains(CMainFrame::InitialPlacement({}, c.screen, area, {area})))
            << c.screen.width();
    }
}

TEST_F(MainFrameTest, PlacementAndSplitterSurviveARestart) {
    frame->show();
    frame->setGeometry(40, 50, 700, 420);
    frame->splitter()->setSizes({180, 520});
    ASSERT_TRUE(frame->close());
    // On close, the geometry is stored as "x,y,width,height" under Settings/WindowPlace.
    EXPECT_EQ(GetProfileString(settings(), "Settings", "WindowPlace"), QStringLiteral("40,50,700,420"));
    EXPECT_EQ(GetProfileInt(settings(), "Settings", "WindowShow", 0), 1);
    const int splitter = GetProfileInt(settings(), "Settings", "Splitter", 0);
    // The Splitter setting holds the palette pane's width.
    EXPECT_EQ(splitter, frame->PaletteView()->width());
    // A second frame on the same settings restores the geometry and the first pane's width.
    CMainFrame again(services(), *doc);
    again.show();
    EXPECT_EQ(again.geometry(), QRect(40, 50, 700, 420));
    EXPECT_EQ(again.splitter()->sizes().front(), splitter);
}

TEST_F(MainFrameTest, AlwaysOnTopTogglesAndIsRemembered) {
    QAction* on_top = frame->Action(kAlwaysOnTop);
    // Each trigger flips the setting; it is stored as 1 when on and 0 when off.
    on_top->trigger();
    EXPECT_TRUE(frame->IsAlwaysOnTop());
    EXPECT_EQ(GetProfileInt(settings(), "Settings", "AlwaysOnTop", -1), 1);
    {
        // A frame built afterwards reads the stored setting when it is constructed.
        CMainFrame second(services(), *doc);
        EXPECT_TRUE(second.IsAlwaysOnTop());
    }
    on_top->trigger();
    EXPECT_FALSE(frame->IsAlwaysOnTop());
    EXPECT_FALSE(on_top->isChecked());
    EXPECT_EQ(GetProfileInt(settings(), "Settings", "AlwaysOnTop", -1), 0);
}

TEST_F(MainFrameTest, ReuseTogglesItsSettingWithACheckMark) {
    QAction* reuse = frame->Action(kReuse);
    reuse->trigger();
    EXPECT_EQ(GetProfileInt(settings(), "Settings", "Reuse", -1), 1);
    EXPECT_TRUE(reuse->isChecked());
    reuse->trigger();
    EXPECT_EQ(GetProfileInt(settings(), "Settings", "Reuse", -1), 0);
    EXPECT_FALSE(reuse->isChecked());
}

TEST_F(MainFrameTest, RecentFilesKeepTheFourNewestAndDropARefusedOne) {
    QStringList paths;
    for (int i = 0; i < 5; ++i) {
        paths << Path(QStringLiteral("s%1.vdq").arg(i));
        WriteProject(paths.back(), {kCmdWait});
        ASSERT_TRUE(frame->OpenDocumentFile(paths.back()));
    }
    // Newest first. Opening the fifth file drops the oldest, s0, because the list keeps four
    // entries.
    EXPECT_EQ(frame->recent_files(), (QStringList{paths[4], paths[3], paths[2], paths[1]}));
    // Stored as File1 to File4 under "Recent File List", with File1 the newest.
    EXPECT_EQ(GetProfileString(settings(), "Recent File List", "File1"), paths[4]);
    EXPECT_EQ(GetProfileString(settings(), "Recent File List", "File4"), paths[1]);
    // A new frame reads the list back, and the first entry opens that file.
    CMainFrame second(services(), *doc);
    EXPECT_EQ(second.recent_files(), frame->recent_files());
    // Overwrites s2 with three bytes that are not a scene, so opening it from the list is refused.
    WriteBytes(paths[2], {1, 2, 3});
    // kRecentFile + 2 is the third entry, paths[2]. Once refused, it is removed, and the others
    // keep their order.
    frame->Action(kRecentFile + 2)->trigger();
    EXPECT_EQ(frame->recent_files(), (QStringList{paths[4], paths[3], paths[1]}));
}

TEST_F(MainFrameTest, DroppedFileIsOpened) {
    const QString path = Path("dropped.vdq");
    WriteProject(path, {kCmdWait, kCmdCls});
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    // The drag enter must be accepted for the frame to take the drop that follows.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    // The drop opens the file, replacing the empty scene with its two lines.
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame.get(), &drop);
    EXPECT_EQ(doc->GetPathName(), path.toStdString());
    EXPECT_EQ(View().GetCount(), 2);
}

TEST_F(MainFrameTest, CleanCacheOfAnUnsavedSceneDeletesNothing) {
    frame->Action(kCleanCache)->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral("You have to save the scene."));
}

// A project whose file title is "." or ".." names the cache root or the folder above it: cleaning its
// cache must not empty those.
TEST_F(MainFrameTest, CleanCacheNeverEmptiesTheCacheRootOrItsParent) {
    // Keeps the old value for the end and points XDG_DATA_HOME into the scratch folder, so the
    // program's cache lives there.
    const QByteArray saved_data_home = qgetenv("XDG_DATA_HOME");
    const bool had_data_home = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const QString data_home = Path(QStringLiteral("data"));
    qputenv("XDG_DATA_HOME", data_home.toUtf8());
    // A file in another project's cache and a file beside the cache folder; both have to survive
    // every clean.
    const QString other_cache = data_home + QStringLiteral("/skenvara/cache/Other/keep.bin");
    const QString beside_cache = data_home + QStringLiteral("/skenvara/keep.txt");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(other_cache).absolutePath()));
    WriteBytes(other_cache, {1});
    WriteBytes(beside_cache, {2});
    // "..vdq" has the file title "." and "...vdq" has ".."; each is opened as an empty project and
    // then its cache is cleaned.
    for (const QString& name : {QStringLiteral("..vdq"), QStringLiteral("...vdq")}) {
        SCOPED_TRACE(name.toStdString());
        const QString project = Path(name);
        WriteBytes(project, {});
        ASSERT_TRUE(frame->OpenDocumentFile(project));
        frame->Action(kCleanCache)->trigger();
        EXPECT_TRUE(QFileInfo::exists(other_cache));
        EXPECT_TRUE(QFileInfo::exists(beside_cache));
    }
    // Restores the variable, or unsets it when it was not set before.
    if (had_data_home)
        qputenv("XDG_DATA_HOME", saved_data_home);
    else
        qunsetenv("XDG_DATA_HOME");
}

TEST_F(MainFrameTest, PreviewChecksTheSceneFirst) {
    int previews = 0;
    QObject::connect(frame.get(), &CMainFrame::previewRequested, [&] { ++previews; });
    // Repeat without its Until fails the scene check, so no preview is requested.
    FillScene({kCmdRepeat, kCmdWait});
    frame->Action(kPreview)->trigger();
    EXPECT_EQ(previews, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral("Missing until command."));
    // Appending the Until lets the scene pass the check.
    View().InsertCommand(Make(kCmdUntil), true);
    frame->Action(kPreview)->trigger();
    EXPECT_EQ(previews, 1);
}

// The wizard's Preview SS plays a scene of its own: the open document, its path, its modified state and
// the recent files stay as they were, and the scene lives as long as its preview (also when the frame
// goes first).
TEST_F(MainFrameTest, OwnScenePreviewLeavesTheDocumentAndTheRecentFilesAlone) {
    const QString path = Path("mine.vdq");
    WriteProject(path, {kCmdWait, kCmdCls});
    ASSERT_TRUE(frame->OpenDocumentFile(path));
    const QStringList recent = frame->recent_files();
    const QString title = frame->windowTitle();
    // First round: the preview is closed before the next one starts. Second round: the preview is
    // left open while the frame is reset.
    for (bool close_first : {true, false}) {
        SCOPED_TRACE(close_first);
        std::vector<std::unique_ptr<CCommand>> scene;
        for (int code : {kCmdCls, kCmdWait, kCmdCls}) scene.push_back(Make(code));
        // The commands are moved into the preview's own scene; the open document is not touched.
        frame->PreviewOwnScene(std::move(scene));
        ASSERT_NE(frame->Preview(), nullptr);
        EXPECT_EQ(doc->GetPathName(), path.toStdString());
        EXPECT_EQ(View().GetCount(), 2);
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(frame->recent_files(), recent);
        EXPECT_EQ(frame->windowTitle(), title);
        if (close_first) {
            frame->Preview()->close();
            // close() leads to a deferred delete. Delivering the posted DeferredDelete events
            // destroys the preview, so Preview() returns null.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(frame->Preview(), nullptr);
        }
    }
    // The frame is destroyed while the second preview is still open.
    frame.reset();
}

TEST_F(MainFrameTest, SupportOpensTheMailWithTheVersionLineAsSubject) {
    frame->Action(kSupport)->trigger();
    // The subject is percent-encoded: spaces as %20 and parentheses as %28 and %29, with the build
    // number spliced in.
    const QString expected =
        QStringLiteral("mailto:support@velquorin.example?subject=Skenvara%20Version%205.15%20%28build%20") +
        QString::fromStdString(BuildNumber()) + QStringLiteral("%29");
    // The link goes to the open_externally recorder, not to a real mail program.
    EXPECT_EQ(opened, std::vector<QString>{expected});
}

TEST_F(MainFrameTest, OnlyWebLinksFromThePreviewAreOpened) {
    // A web link is handed on to be opened.
    EXPECT_TRUE(frame->OpenUrl(QStringLiteral("https://example.org/a")));
    // The file and script links are refused and never reach the recorder.
    EXPECT_FALSE(frame->OpenUrl(QStringLiteral("file:///etc/passwd")));
    EXPECT_FALSE(frame->OpenUrl(QStringLiteral("javascript:alert(1)")));
    EXPECT_EQ(opened, (std::vector<QString>{QStringLiteral("https://example.org/a")}));
}

// A hovered menu item or tool button shows its prompt in the status bar; "Ready" is back once it leaves.
// At the first-start width every tool button is on the bar, none in an overflow menu.
TEST_F(MainFrameTest, StatusBarPromptsAndEveryToolButtonAtTheFirstStartWidth) {
    // 770 is the first-start width at which every tool button has to fit on the bar.
    frame->resize(770, 540);
    frame->show();
    QApplication::processEvents();
    auto* idle = frame->statusBar()->findChild<QLabel*>(QStringLiteral("idleMessage"));
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->text(), QStringLiteral("Ready"));
    EXPECT_TRUE(idle->isVisible());

    auto* button = qobject_cast<QToolButton*>(frame->tool_bar()->widgetForAction(frame->Action(kNew)));
    ASSERT_NE(button, nullptr);
    // A synthetic enter event stands in for the mouse moving onto the button, which puts its
    // status tip in the status bar.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(button, &enter);
    EXPECT_EQ(frame->statusBar()->currentMessage(), QStringLiteral("Create a new scene"));
    EXPECT_FALSE(idle->isVisible());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    // On leave, the temporary message is cleared and the idle "Ready" label shows again.
    EXPECT_TRUE(frame->statusBar()->currentMessage().isEmpty());
    EXPECT_TRUE(idle->isVisible());
    EXPECT_EQ(button->toolTip(), QStringLiteral("New"));

    // Menu items: the Make command keeps the prompt that the maker's string table gives it.
    frame->Action(kMake)->showStatusText(frame.get());
    EXPECT_EQ(frame->statusBar()->currentMessage(),
              QStringLiteral("Make screen saver source files and executables"));
    frame->statusBar()->clearMessage();

    // Every action that is not a separator needs a visible button on the bar and a status tip.
    for (QAction* action : frame->tool_bar()->actions()) {
        if (action->isSeparator()) continue;
        QWidget* w = frame->tool_bar()->widgetForAction(action);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible()) << action->text().toStdString();
        EXPECT_FALSE(action->statusTip().isEmpty()) << action->text().toStdString();
    }
    // qt_toolbar_ext_button is the extension button the toolkit shows when actions do not fit; it
    // must stay hidden.
    for (QWidget* w : frame->tool_bar()->findChildren<QWidget*>(QStringLiteral("qt_toolbar_ext_button")))
        EXPECT_FALSE(w->isVisible()) << "the overflow chevron shows";
}

// A page of the program's folder opens in the browser; a page that is not installed is named instead of
// nothing happening.
TEST_F(MainFrameTest, ProgramPagesOpenOrAreNamedWhenMissing) {
    // Program pages are resolved against the folder of the running executable.
    const QDir program(QCoreApplication::applicationDirPath());
    const QString page = program.filePath(QStringLiteral("Help-test/page.html"));
    ASSERT_TRUE(program.mkpath(QStringLiteral("Help-test")));
    WriteBytes(page, {'<', 'p', '>'});
    EXPECT_TRUE(OpenProgramPage(services(), frame.get(), QStringLiteral("Help-test/page.html")));
    // The page is deleted right after the call; opening it only records its path, so the check
    // below still holds.
    QDir(program.filePath(QStringLiteral("Help-test"))).removeRecursively();
    EXPECT_EQ(opened, std::vector<QString>{page});
    EXPECT_TRUE(messages.empty());

    opened.clear();
    // This command's page, indexf.html, is not installed beside the test, so it is named in a
    // message instead of opened.
    frame->Action(kFlashIntro)->trigger();
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              QStringLiteral("The page\n\n%1\n\nis not installed.").arg(program.filePath("indexf.html")));
}

// Help Topics (F1) on a desktop with no browser set up: it says so and where the page is, rather than
// handing the page to an opener that fails unseen.
TEST_F(MainFrameTest, HelpWithoutABrowserSaysWhereThePageIs) {
    // Skips when a fallback browser command is on PATH, because the page would then open.
    for (const char* alternative : {"x-www-browser", "www-browser"})
        if (!FindExecutableOnPath(alternative).empty()) GTEST_SKIP() << "this machine has a browser";
    const QDir program(QCoreApplication::applicationDirPath());
    const QString page = program.filePath(QStringLiteral("Help/index.html"));
    const bool had_page = QFileInfo::exists(page);
    ASSERT_TRUE(program.mkpath(QStringLiteral("Help")));
    if (!had_page) WriteBytes(page, {'<', 'p', '>'});
    // The desktop's settings in empty folders: no program for HTML files, no $BROWSER.
    const QByteArray browser = qgetenv("BROWSER");
    // All four XDG variables point at the same folder, which holds no desktop settings, so no
    // program for HTML files is found.
    const char* names[] = {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"};
    QByteArray saved[4];
    for (int i = 0; i < 4; ++i) {
        saved[i] = qgetenv(names[i]);
        qputenv(names[i], Path(QStringLiteral("desktop")).toUtf8());
    }
    qunsetenv("BROWSER");
    // Empties the recorder hook so the real opening path runs.
    services().open_externally = {};
    // The test connects the handler that opens the help page when helpRequested is emitted.
    QObject::connect(frame.get(), &CMainFrame::helpRequested, frame.get(),
                     [this] { OpenProgramPage(services(), frame.get(), QStringLiteral("Help/index.html")); });
    frame->Action(kHelp)->trigger();
    // The environment is restored before the asserts below, so a failed check does not leave it
    // changed.
    for (int i = 0; i < 4; ++i) {
        if (saved[i].isNull())
            qunsetenv(names[i]);
        else
            qputenv(names[i], saved[i]);
    }
    // BROWSER is put back only if it was set before.
    if (!browser.isNull()) qputenv("BROWSER", browser);
    if (!had_page) QFile::remove(page);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              QStringLiteral("No web browser is set up on this computer to show the page. Open it in a "
                             "browser yourself:\n\n%1")
                  .arg(page));
}

TEST_F(MainFrameTest, UpgradeWarningKeepsItsBoxInTheProfileWhateverTheResult) {
    struct Case {
        const char* name;
        int stored;
        bool tick;     // click the box before leaving
        bool with_ok;  // OK, else the close box
        int written;
    } cases[] = {
        {"OK after ticking", 0, true, true, 1},
        {"OK unchanged", 1, false, true, 1},
        {"closed after ticking", 0, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stored value, 0 or 1, sets how the dialog's box starts out.
        WriteProfileInt(settings(), QStringLiteral("Settings"), QStringLiteral("ShowUpgrade"), c.stored);
        messages.clear();
        bool box_shown_as_stored = false;
        // The lambda drives the dialog while it is shown: it checks the box, clicks the
        // instructions button, optionally ticks the box, then leaves with OK or the close box.
        WhenShown<CUpgradeWarningDlg>([&](CUpgradeWarningDlg* d) {
            box_shown_as_stored = d->do_not_show_box()->isChecked() == (c.stored != 0);
            // The instructions page is not shipped beside the test: named, and the dialog stays open.
            QTest::mouseClick(d->instructions_button(), Qt::LeftButton);
            EXPECT_TRUE(d->isVisible());
            // Ticking flips the box from its stored state.
            if (c.tick) d->do_not_show_box()->click();
            if (c.with_ok)
                d->accept();
            else
                d->reject();
        });
        // The action shows the upgrade warning, which the lambda above answers.
        frame->Action(kUpgradeWarning)->trigger();
        EXPECT_TRUE(box_shown_as_stored);
        ASSERT_EQ(messages.size(), 1u);
        // The one message is the notice naming the missing instructions page.
        EXPECT_TRUE(messages[0].contains(QStringLiteral("tutorials_upgrade.html")));
        // OK writes the box as it stands at the end. After the close box, the profile holds the
        // value it had before the dialog, 0 in that case.
        EXPECT_EQ(GetProfileInt(settings(), QStringLiteral("Settings"), QStringLiteral("ShowUpgrade"), -1),
                  c.written);
    }
}

}  // namespace
}  // namespace skenvara::test

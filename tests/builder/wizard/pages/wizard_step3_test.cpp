// Step 3 of the wizard driven through its widgets, over a recording frame with a real document.
#include "builder/wizard/pages/wizard_step3_dlg.h"

#include "engine/commands/simple_commands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <filesystem>

#include "builder/controls/builder_string.h"
#include "builder/dialogs/media/media_hosts.h"
#include "builder/wizard/pages/insert_sequence_dlgs.h"
#include "builder/wizard/pages/preview_sequence_dlg.h"
#include "builder/wizard/pages/wizard_property_pages.h"
#include "engine/painting/effect_names.h"
#include "resources/string_ids.h"
#include "tests/builder/wizard/pages/pages_test_support.h"
#include "tests/builder/wizard/wizard_objects.h"
#include "tests/builder/wizard/wizard_test_host.h"
#include "tests/support/builder_test_services.h"

namespace skenvara::test {
namespace {

// Looks up a child by the object name "control" followed by the id; a miss records a failure and
// returns null.
template <class T = QWidget>
T* Control(QWidget* root, int id) {
    T* found = root->findChild<T*>(QStringLiteral("control%1").arg(id));
    EXPECT_NE(found, nullptr) << "control " << id;
    return found;
}

// Each test gets a fresh folder as the record's local folder, all three kinds in use and repeat
// on; the dialog edits the fixture's sequence list in place, so tests read `sequences` after
// clicks.
class Step3Test : public WizardPageTest {
protected:
    void SetUp() override {
        WizardPageTest::SetUp();
        folder = FreshTestFolder("step3");
        settings.local_folder = folder.string() + "/";
        settings.UseImages = settings.UseMedia = settings.UseTexts = 1;
        settings.RepeatForever = 1;
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        WizardPageTest::TearDown();
    }

    // Each call builds a new dialog over the same host, settings and sequence list.
    std::unique_ptr<CWizardStep3Dlg> Open() {
        auto dialog = std::make_unique<CWizardStep3Dlg>(services(), host, settings, sequences);
        dialog->show();
        return dialog;
    }
    // A real mouse click on the row's centre, so the list's own handling of Shift and Ctrl runs.
    static void ClickLine(CWizardStep3Dlg& d, int row, Qt::KeyboardModifiers modifiers = {}) {
        QListWidget* list = d.list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                          list->visualItemRect(list->item(row)).center());
    }
    // Selected row numbers in ascending order.
    static std::vector<int> Selected(CWizardStep3Dlg& d) {
        std::vector<int> rows;
        for (int row = 0; row < d.list()->count(); ++row)
            if (d.list()->item(row)->isSelected()) rows.push_back(row);
        return rows;
    }
    static void Click(QWidget* root, int id) {
        QTest::mouseClick(Control<QPushButton>(root, id), Qt::LeftButton);
    }
    // The property page now shown on the sheet.
    static CWizardPropertyPage* Page(CWizardStep3Dlg& d) {
        return qobject_cast<CWizardPropertyPage*>(d.sheet()->currentWidget());
    }
    CWizardSequence& Add(std::unique_ptr<CWizardSequence> s) {
        sequences.push_back(std::move(s));
        return *sequences.back();
    }
    // Each sequence's name in list order: the media name for media lines, display name followed by
    // text for the others.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& s : sequences)
            names.push_back(s->GetKind() == kSequenceMedia ? s->Media.display_name
                                                           : s->ImageText.display_name + s->ImageText.text);
        return names;
    }
    // Message texts in the order they were shown.
    std::vector<QString> Texts() const {
        std::vector<QString> texts;
        for (const auto& m : messages) texts.push_back(m.text);
        return texts;
    }

    std::filesystem::path folder;
    RecordingHost host;
    WizardMakeSettings settings;
    WizardSequenceList sequences;
};

// The sheet has one page for each kind that has objects, in the order images, media, texts; a
// single empty text counts as none, and with nothing the only page is "Empty sequence list".
TEST_F(Step3Test, TheSheetHasAPageForEachKindWithObjects) {
    struct Case {
        const char* why;
        bool images, media, texts;
        const char* only_text;  // the single text when set
        QStringList pages;
    };
    const Case cases[] = {
        {"all three", true, true, true, nullptr, {"Images", "Media/Flash", "Text messages"}},
        {"images chosen but none loaded", false, false, true, nullptr, {"Text messages"}},
        {"nothing loaded", false, false, false, nullptr, {"Empty sequence list"}},
        {"one text that is empty", false, false, true, "", {"Empty sequence list"}},
        {"one text with words", false, false, true, "hello", {"Text messages"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The objects are cleared each round, and a new dialog is opened for each case.
        settings.ImageObjects.clear();
        settings.MediaObjects.clear();
        settings.TextObjects.clear();
        if (c.images) settings.ImageObjects.push_back(WizardImage("a.jpg"));
        if (c.media) settings.MediaObjects.push_back(WizardMedia("a.mp3", kMediaMp3));
        if (c.texts) settings.TextObjects.push_back(WizardText(c.only_text ? c.only_text : "one"));
        if (c.texts && !c.only_text) settings.TextObjects.push_back(WizardText("two"));
        auto d = Open();
        QStringList pages;
        for (int i = 0; i < d->sheet()->count(); ++i) pages << d->sheet()->tabText(i);
        EXPECT_EQ(pages, c.pages);
        // The first page is the one shown in each case.
        EXPECT_EQ(d->sheet()->currentIndex(), 0);
    }
}

TEST_F(Step3Test, ShiftAndCtrlSelectOnlyCompatibleLines) {
    settings.TextObjects.push_back(WizardText("t"));
    settings.MediaObjects.push_back(WizardMedia("m.wav", kMediaWave));
    Add(TextSequence("show one"));
    Add(TextSequence("show two"));
    Add(TextSequence("moving")).UseMove = 1;
    Add(TextSequence("show three"));
    Add(ImageSequence("pic.jpg", "xyz"));
    Add(MediaSequence("s.wav", kMediaWave, "abc"));
    Add(MediaSequence("s.mp3", kMediaMp3, "abc"));
    Add(MediaSequence("t.wav", kMediaWave, "abc"));
    auto d = Open();

    ClickLine(*d, 0);
    // A plain click makes the clicked line the edited one.
    EXPECT_EQ(d->edited(), sequences[0].get());
    ClickLine(*d, 2, Qt::ControlModifier);  // Text/Move beside Text/Show
    EXPECT_EQ(Selected(*d), (std::vector<int>{0}));
    ClickLine(*d, 3, Qt::ControlModifier);
    EXPECT_EQ(Selected(*d), (std::vector<int>{0, 3}));
    ClickLine(*d, 3, Qt::ControlModifier);  // toggles off again
    EXPECT_EQ(Selected(*d), (std::vector<int>{0}));
    ClickLine(*d, 4, Qt::ShiftModifier);  // from the first selected line: the shows among lines 0-4
    EXPECT_EQ(Selected(*d), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(d->edited(), sequences[0].get()) << "selecting with keys edits nothing new";
    // The anchor is the clicked line itself: the range runs from the last selected line.
    ClickLine(*d, 0, Qt::ShiftModifier);
    EXPECT_EQ(Selected(*d), (std::vector<int>{0, 1, 3}));

    // A plain click on a wave line selects it alone and brings up the Media/Flash page.
    ClickLine(*d, 5);
    EXPECT_EQ(d->sheet()->tabText(d->sheet()->currentIndex()), "Media/Flash");
    ClickLine(*d, 6, Qt::ControlModifier);  // an MP3 beside a wave
    ClickLine(*d, 7, Qt::ControlModifier);
    EXPECT_EQ(Selected(*d), (std::vector<int>{5, 7}));

    // Select all takes the lines compatible with the first selected one and edits that one.
    ClickLine(*d, 1);
    Click(d.get(), 1325);
    EXPECT_EQ(Selected(*d), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(d->edited(), sequences[1].get());
    Click(d.get(), 1326);
    EXPECT_TRUE(Selected(*d).empty());
    EXPECT_EQ(d->edited(), nullptr);
    EXPECT_TRUE(messages.empty());
}

TEST_F(Step3Test, ListButtonsRefuseWithTheirMessagesAndChangeNothing) {
    settings.ImageObjects.push_back(WizardImage("a.jpg"));
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) Add(ImageSequence(name, name));
    auto d = Open();
    const std::vector<std::string> order = Names();

    Click(d.get(), 1232);  // nothing selected
    Click(d.get(), 1211);
    Click(d.get(), 1242);
    ClickLine(*d, 0);
    Click(d.get(), 1232);
    ClickLine(*d, 2);
    Click(d.get(), 1233);
    QTest::mouseClick(Page(*d)->apply_button(), Qt::LeftButton);  // one line selected
    EXPECT_EQ(Texts(), (std::vector<QString>{BuilderString(strings::builder::kSelectItemToMove),
                                             BuilderString(strings::builder::kSelectItemToRemove),
                                             BuilderString(strings::builder::kSelectItemToPreview),
                                             "Cannot move first item up!", "Cannot move last item down!",
                                             BuilderString(strings::builder::kSelectSameTypeSequences)}));
    EXPECT_EQ(Names(), order);

    // Two lines selected: the moves do nothing at all; Remove asks and No keeps them.
    ClickLine(*d, 1, Qt::ControlModifier);
    messages.clear();
    Click(d.get(), 1232);
    answers = {IDNO};
    Click(d.get(), 1211);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Are you sure you want to delete selected item(s)?");
    EXPECT_EQ(messages[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(d->list()->count(), 3);
}

TEST_F(Step3Test, MovingAndRemovingReorderTheHandedBackList) {
    settings.ImageObjects.push_back(WizardImage("a.jpg"));
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) Add(ImageSequence(name, name));
    auto d = Open();
    ClickLine(*d, 0);
    Click(d.get(), 1233);
    Click(d.get(), 1233);
    EXPECT_EQ(Selected(*d), (std::vector<int>{2}));
    EXPECT_EQ(d->edited()->ImageText.display_name, "a.jpg");
    ClickLine(*d, 3);
    Click(d.get(), 1232);
    ClickLine(*d, 1, Qt::ControlModifier);
    answers = {IDYES};
    Click(d.get(), 1211);  // b c d a: removes c and d
    EXPECT_EQ(d->edited(), nullptr);
    Click(d.get(), 3);
    EXPECT_EQ(d->result(), kWizardPrevious);
    EXPECT_EQ(Names(), (std::vector<std::string>{"b.jpg", "a.jpg"}));
}

TEST_F(Step3Test, ApplyCopiesThePagesSettingsToTheSelectionOfItsKindOnly) {
    settings.ImageObjects.push_back(WizardImage("a.jpg"));
    settings.TextObjects.push_back(WizardText("t"));
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) Add(ImageSequence(name, name));
    Add(TextSequence("words"));
    auto d = Open();

    // The edit buffer still holds the text when two images are picked with Ctrl.
    ClickLine(*d, 3);
    // Shows the image page while the edited line is still the text.
    d->sheet()->setCurrentIndex(0);
    ClickLine(*d, 0, Qt::ControlModifier);
    ClickLine(*d, 1, Qt::ControlModifier);
    QTest::mouseClick(Page(*d)->apply_button(), Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Selected sequences are not compatible with this command.");

    ClickLine(*d, 0);
    ClickLine(*d, 2, Qt::ControlModifier);
    auto* effects = Control<QComboBox>(Page(*d), 1310);
    effects->setCurrentIndex(7);  // goes into the edited line at once
    EXPECT_EQ(sequences[0]->Effect, 7);
    EXPECT_EQ(sequences[2]->Effect, 3);
    QTest::mouseClick(Page(*d)->apply_button(), Qt::LeftButton);
    EXPECT_EQ(sequences[2]->Effect, 7);
    EXPECT_EQ(sequences[1]->Effect, 3);
    EXPECT_EQ(sequences[2]->ImageText.display_name, "c.jpg") << "the object stays";
    EXPECT_TRUE(d->list()->item(2)->text().contains(QString::fromUtf8(GetEffectName(7))));
}

// Ctrl-clicking the edited line deselects it; pressing a control on the second page then leaves
// the image sequence unchanged and nothing edited.
TEST_F(Step3Test, AnotherKindsPageNeverWritesIntoTheEditedSequence) {
    settings.ImageObjects.push_back(WizardImage("a.jpg"));
    settings.TextObjects.push_back(WizardText("t"));
    Add(ImageSequence("a.jpg", "abc"));
    auto d = Open();
    ClickLine(*d, 0);
    ClickLine(*d, 0, Qt::ControlModifier);  // no line selected, the image still edited
    d->sheet()->setCurrentIndex(1);
    Press(Control<QRadioButton>(Page(*d), 197));
    EXPECT_EQ(sequences[0]->GetKind(), kSequenceImage);
    EXPECT_EQ(sequences[0]->ImageText.display_name, "a.jpg");
    EXPECT_EQ(sequences[0]->UseMove, 0);
    EXPECT_EQ(d->edited(), nullptr);

    // A line whose kind has no page leaves the shown page in place.
    settings.ImageObjects.clear();
    d = Open();
    ClickLine(*d, 0);
    Press(Control<QRadioButton>(Page(*d), 197));
    EXPECT_EQ(sequences[0]->GetKind(), kSequenceImage);
    EXPECT_EQ(sequences[0]->ImageText.display_name, "a.jpg");
    EXPECT_EQ(sequences[0]->UseMove, 0);
}

// Video and Flash go to the frame's previewer; images, texts and sounds to the sequence preview.
TEST_F(Step3Test, PreviewSequenceOpensThePreviewOfItsKind) {
    // A static local can be used from the capture-free lambda, and it is cleared first because it
    // lasts beyond one run.
    static std::vector<std::string> previewed;
    previewed.clear();
    services().preview_media = ([](BuilderServices&, const CMedia& media, QWidget*) {
        previewed.push_back(media.display_name);
        return true;
    });
    settings.MediaObjects.push_back(WizardMedia("m", kMediaAvi));
    Add(MediaSequence("v.avi", kMediaAvi, "abc"));
    Add(MediaSequence("f.swf", kMediaFlash, "abc"));
    Add(MediaSequence("s.mp3", kMediaMp3, "abc"));
    Add(ImageSequence("a.jpg", "abc"));
    auto d = Open();
    std::vector<bool> test_enabled;
    // Rows 0 and 1 (AVI, Flash) go to the preview_media hook; rows 2 and 3 (MP3, image) open the
    // sequence preview, where control 1141 is enabled for the MP3 and disabled for the image.
    for (int row = 0; row < 4; ++row) {
        ClickLine(*d, row);
        if (row >= 2) {
            // Registered before the click, so the preview is answered once it is shown.
            WhenShown<CPreviewSequenceDlg>([&](CPreviewSequenceDlg* preview) {
                test_enabled.push_back(Control(preview, 1141)->isEnabled());
                preview->accept();
            });
        }
        Click(d.get(), 1242);
    }
    services().preview_media = nullptr;
    EXPECT_EQ(previewed, (std::vector<std::string>{"v.avi", "f.swf"}));
    EXPECT_EQ(test_enabled, (std::vector<bool>{true, false}));
}

// Effects 1 and 2 disable controls 1370 to 1381 and 1005, while 0 and 5 enable them; 1006 stays
// disabled throughout, and the absolute X mode chosen first stays in the image template.
TEST_F(Step3Test, EffectsThatFillTheScreenDisableTheShowPosition) {
    settings.ImageObjects.push_back(WizardImage("a.jpg"));
    auto d = Open();
    QWidget* page = Page(*d);
    auto* effects = Control<QComboBox>(page, 1310);
    Press(Control<QRadioButton>(page, 1375));  // show X absolute
    for (int effect : {1, 2, 0, 5}) {
        SCOPED_TRACE(effect);
        effects->setCurrentIndex(effect);
        const bool placed = effect != 1 && effect != 2;
        for (int id = 1370; id <= 1381; ++id) EXPECT_EQ(Control(page, id)->isEnabled(), placed) << id;
        EXPECT_EQ(Control(page, 1005)->isEnabled(), placed);
        EXPECT_FALSE(Control(page, 1006)->isEnabled()) << "Y stays centred";
    }
    EXPECT_EQ(d->sequence_template(kSequenceImage).ShowXMode, kPosAbsolute);
}

// With no line edited, page changes go into the image template, which the insert dialog starts
// from; the choice made in the insert dialog applies only to the new lines.
TEST_F(Step3Test, APageEditWithNothingEditedIsWhatTheNextAddUses) {
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"})
        settings.ImageObjects.push_back(WizardImage(name));
    Add(ImageSequence("old.jpg", "x"));
    auto d = Open();
    QWidget* page = Page(*d);
    Press(Control<QRadioButton>(page, 197));  // move
    Press(Control<QCheckBox>(page, 1241));    // no hide
    EXPECT_EQ(sequences[0]->UseMove, 0) << "no line was being edited";

    WhenShown<CInsertImageSequenceDlg>([](CInsertImageSequenceDlg* insert) {
        EXPECT_TRUE(Control<QRadioButton>(insert, 197)->isChecked());
        EXPECT_FALSE(Control<QCheckBox>(insert, 1241)->isChecked());
        Press(Control<QCheckBox>(insert, 1239));  // no wait, for these five only
        // The five objects then become five new lines after old.jpg, in object order.
        Click(insert, 1322);
    });
    QTest::mouseClick(Page(*d)->add_button(), Qt::LeftButton);
    ASSERT_EQ(Names(), (std::vector<std::string>{"old.jpg", "1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"}));
    for (size_t i = 1; i < sequences.size(); ++i) {
        EXPECT_EQ(sequences[i]->GetKind(), kSequenceImage);
        EXPECT_EQ(sequences[i]->UseMove, 1);
        EXPECT_EQ(sequences[i]->HideAtEnd, 0);
        EXPECT_EQ(sequences[i]->WaitAfter, 0);
        // Each new line shares the image of the object at the same position.
        EXPECT_EQ(sequences[i]->ImageText.image, settings.ImageObjects[i - 1]->image);
    }
    // The new lines are selected and the last one is edited, so the template shows that line's
    // WaitAfter of 0.
    EXPECT_EQ(Selected(*d), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(d->edited(), sequences.back().get());
    EXPECT_EQ(d->sequence_template(kSequenceImage).WaitAfter, 0) << "the last new line is being edited";
    EXPECT_TRUE(messages.empty());
}

// Control 1326 in the insert dialog leaves nothing chosen, so control 1 refuses with a message and
// the dialog stays; control 2 then closes it, and no sequence is added.
TEST_F(Step3Test, AddWithNothingChosenKeepsTheInsertDialogOpen) {
    settings.TextObjects.push_back(WizardText("hello"));
    settings.TextObjects.push_back(WizardText("world"));
    auto d = Open();
    bool still_open = false;
    WhenShown<CInsertTextSequenceDlg>([&](CInsertTextSequenceDlg* insert) {
        EXPECT_EQ(insert->list()->item(1)->text(), "world");
        Click(insert, 1326);
        Click(insert, 1);
        still_open = insert->isVisible();
        Click(insert, 2);
    });
    QTest::mouseClick(Page(*d)->add_button(), Qt::LeftButton);
    EXPECT_TRUE(still_open);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "You must select item to make sequence");
    EXPECT_TRUE(sequences.empty());
}

// "Preview SS" plays the generated scene as a scene of its own: the user's open scene, its path and the
// recent files (which follow the path) stay as they were, and no file is written for it.
TEST_F(Step3Test, PreviewPlaysItsOwnSceneAndLeavesTheUsersAlone) {
    settings.ImageObjects.push_back(WizardImage("photo.jpg"));
    Add(ImageSequence("photo.jpg", "abc"));
    // A command gives the user's scene content, whose text is compared after the preview.
    host.AddCommand(std::make_unique<CComment>());
    const std::string mine = (folder / "mine.vdq").string();
    std::string why;
    ASSERT_TRUE(host.SaveSceneAs(mine, &why)) << why;
    const std::string text = host.SceneText();
    // The save's events are dropped, so only the preview's are checked.
    host.events.clear();
    auto d = Open();

    // The host records only a preview event, the previewed text matches the golden file, and the
    // folder still holds mine.vdq alone.
    Click(d.get(), 4);
    EXPECT_EQ(host.events, (std::vector<std::string>{"preview"}));
    EXPECT_EQ(host.PreviewedText(), ReadGolden("preview_repeat.txt"));
    EXPECT_EQ(host.ScenePath(), mine);
    EXPECT_EQ(host.SceneText(), text);
    EXPECT_EQ(std::vector<std::filesystem::path>(std::filesystem::directory_iterator(folder), {}),
              std::vector<std::filesystem::path>{mine});

    // Leaving by Previous keeps the sequences and the user's file.
    Click(d.get(), 3);
    EXPECT_EQ(d->result(), kWizardPrevious);
    EXPECT_EQ(sequences.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(mine));
}

TEST_F(Step3Test, FinishLeavesTheUsersSceneToTheWizardsNew) {
    settings.ImageObjects.push_back(WizardImage("a.jpg"));
    Add(ImageSequence("a.jpg", "abc"));
    const std::string mine = (folder / "mine.vdq").string();
    std::string why;
    ASSERT_TRUE(host.SaveSceneAs(mine, &why)) << why;
    auto d = Open();
    // The first finish gets No and the step stays; after a preview, the second gets Yes and ends
    // with Next, while the host writes and closes nothing.
    answers = {IDNO, IDYES};
    Click(d.get(), 1354);
    EXPECT_TRUE(d->isVisible()) << "No keeps the step open";
    Click(d.get(), 4);
    host.events.clear();
    Click(d.get(), 1354);
    EXPECT_EQ(d->result(), kWizardNext);
    EXPECT_EQ(messages[0].text, "Are you sure you want to finish making your scr?");
    EXPECT_TRUE(host.events.empty()) << "the user's scene is neither written nor closed";
    EXPECT_EQ(host.ScenePath(), mine);
}

TEST_F(Step3Test, HelpOpensTheStepsPage) {
    auto d = Open();
    Click(d.get(), 1284);
    // Opened when the test program's folder has the page, else named in the message.
    const bool named = (!opened.empty() && opened.back().endsWith("Help/wizard_step3.html")) ||
                       (!messages.empty() && messages.back().text.contains("wizard_step3.html"));
    EXPECT_TRUE(named);
}

// Control 2 asks: No keeps the dialog and the sequence, and Yes ends with Cancel and empties both
// the fixture's list and the shown list.
TEST_F(Step3Test, CancelAsksAndEmptiesTheList) {
    settings.ImageObjects.push_back(WizardImage("a.jpg"));
    Add(ImageSequence("a.jpg", "abc"));
    auto d = Open();
    answers = {IDNO, IDYES};
    Click(d.get(), 2);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(sequences.size(), 1u);
    Click(d.get(), 2);
    EXPECT_EQ(d->result(), kWizardCancel);
    EXPECT_TRUE(sequences.empty());
    EXPECT_EQ(d->list()->count(), 0);
}

}  // namespace
}  // namespace skenvara::test

// The Play settings dialog: which controls take input for each media kind and choice, and what OK stores.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "builder/dialogs/common/arrow_field.h"
#include "builder/dialogs/common/position_group.h"
#include "builder/dialogs/media/play_settings_dialog.h"
#include "builder/dialogs/media/play_settings_rules.h"
#include "engine/commands/media.h"
#include "engine/records/display_param.h"
#include "tests/builder/dialogs/dialog_test_support.h"
#include "tests/support/engine_fixtures.h"

namespace skenvara {
namespace {

using test::ClickOk;
using test::Press;
using test::Retype;

// The controls of the "Position && size" group and the timer box, which only the media kind and the
// fullscreen box decide.
struct PlacePart {
    bool timer, x_radios, y_radios, x, y, width, height, fullscreen, default_size;
};
// The controls of the "Play control" group, which only the play mode and the timer decide.
struct PlayPart {
    bool repeat, count, once, seconds;
    int mode_after;
};

// The test crosses every place row with every play row, giving 60 cases. It does this because the
// place flags are held to depend only on kind and fullscreen, and the play flags only on mode and
// timer. Each case builds fresh rules, so nothing carries from one case to the next.
TEST(PlaySettingsRulesTest, OpeningEnablesByKindModeTimerAndFullscreen) {
    // x is Absolute and y Centered, so that the field rule shows in the Flash rows.
    const struct {
        // Each place row pairs a media kind and the fullscreen choice with the nine flags expected
        // from them; an empty {} expects every control in the group disabled.
        int32_t kind;
        bool fullscreen;
        PlacePart place;
    } place_rows[] = {
        {kMediaWave, false, {}},
        {kMediaWave, true, {}},
        {kMediaAvi, false, {false, false, false, true, true, false, false, false, false}},
        {kMediaAvi, true, {false, false, false, true, true, false, false, false, false}},
        {kMediaMp3, false, {}},
        {kMediaMp3, true, {}},
        {kMediaFlash, false, {true, true, true, true, false, true, true, true, true}},
        // Full screen: only the box itself and the timer still take input.
        {kMediaFlash, true, {true, false, false, false, false, false, false, true, false}},
        // MIDI leaves the group as the dialog comes: all disabled.
        {kMediaMidi, false, {}},
        {kMediaMidi, true, {}},
    };
    // Each play row pairs a play mode and the timer choice with the expected play-control flags
    // and the mode the rules settle on.
    const struct {
        int mode;
        bool timer;
        PlayPart play;
    } play_rows[] = {
        {kPlayWait, false, {true, true, true, false, kPlayWait}},
        {kPlayEndless, false, {false, false, true, false, kPlayEndless}},
        {kPlayOnce, false, {false, false, true, false, kPlayOnce}},
        {kPlayWait, true, {false, false, false, true, kPlayWait}},
        {kPlayEndless, true, {false, false, false, true, kPlayEndless}},
        // The one-time mode takes no timer: the endless one is chosen in its place.
        {kPlayOnce, true, {false, false, false, true, kPlayEndless}},
    };
    for (const auto& p : place_rows) {
        for (const auto& m : play_rows) {
            // The trace names the failing combination, since one expectation is checked 60 times.
            SCOPED_TRACE(testing::Message() << "kind " << p.kind << " fullscreen " << p.fullscreen << " mode "
                                            << m.mode << " timer " << m.timer);
            PlaySettingsChoices choices;
            choices.kind = p.kind;
            choices.fullscreen = p.fullscreen;
            choices.play_mode = m.mode;
            choices.timer = m.timer;
            // Repeat set to Count is why count takes input in the wait row without a timer; with
            // Infinite it would stay off, as the next test shows.
            choices.repeat = kRepeatCount;
            // Absolute x with Centered y makes the Flash row expect x on and y off.
            choices.x_absolute = true;
            choices.y_absolute = false;
            PlaySettingsRules rules(choices);
            // The enabled flags are read only after Open, which works them out from the choices.
            rules.Open();
            const PlaySettingsEnabled& e = rules.enabled();
            EXPECT_EQ(e.timer, p.place.timer);
            EXPECT_EQ(e.x_radios, p.place.x_radios);
            EXPECT_EQ(e.y_radios, p.place.y_radios);
            EXPECT_EQ(e.x, p.place.x);
            EXPECT_EQ(e.y, p.place.y);
            EXPECT_EQ(e.width, p.place.width);
            EXPECT_EQ(e.height, p.place.height);
            EXPECT_EQ(e.fullscreen, p.place.fullscreen);
            EXPECT_EQ(e.default_size, p.place.default_size);
            EXPECT_EQ(e.repeat, m.play.repeat);
            EXPECT_EQ(e.count, m.play.count);
            EXPECT_EQ(e.once, m.play.once);
            EXPECT_EQ(e.seconds, m.play.seconds);
            // Open may rewrite the choice itself: Once with a timer becomes Endless.
            EXPECT_EQ(rules.choices().play_mode, m.play.mode_after);
            // Only a Flash movie shows the stored fullscreen flag.
            EXPECT_EQ(rules.choices().fullscreen, p.fullscreen && p.kind == kMediaFlash);
        }
    }
}

// The event methods run on the same rules object one after another, so each expectation depends on
// the events before it.
TEST(PlaySettingsRulesTest, EventsFollowTheClickedControl) {
    PlaySettingsChoices choices;
    choices.kind = kMediaFlash;
    choices.repeat = kRepeatInfinite;
    choices.x_absolute = false;
    PlaySettingsRules rules(choices);
    rules.Open();
    // Repeat is on, so the radios take input, but the count stays off because the repeat choice is
    // Infinite.
    EXPECT_TRUE(rules.enabled().repeat);
    EXPECT_FALSE(rules.enabled().count);  // Infinite
    rules.ChooseRepeat(kRepeatCount);
    EXPECT_TRUE(rules.enabled().count);
    // The one-time mode turns off both the repeat radios and the count, whatever the repeat
    // choice.
    rules.ChoosePlayMode(kPlayOnce);
    EXPECT_FALSE(rules.enabled().repeat);
    EXPECT_FALSE(rules.enabled().count);
    // Switching the timer on while the mode is Once moves the mode to Endless, the same rule that
    // Open applies in the last play row.
    rules.SetTimer(true);
    EXPECT_EQ(rules.choices().play_mode, kPlayEndless);
    EXPECT_FALSE(rules.enabled().once);
    EXPECT_TRUE(rules.enabled().seconds);
    // Full screen and back: the media rule runs again, the x field following its Centered radio.
    rules.SetFullscreen(true);
    EXPECT_FALSE(rules.enabled().width);
    rules.SetFullscreen(false);
    EXPECT_TRUE(rules.enabled().width);
    // x_absolute was set false, so the x field stays disabled once the media rule runs again after
    // fullscreen.
    EXPECT_FALSE(rules.enabled().x);
    EXPECT_TRUE(rules.enabled().y);
    // Choosing the Absolute x radio (true) enables the x field.
    rules.ChooseX(true);
    EXPECT_TRUE(rules.enabled().x);
}

// The fixture gives each dialog test a default CPlay whose param.wait record is handed to the
// dialog. The notifier collects any messages the dialog shows.
class PlaySettingsDialogTest : public ::testing::Test {
protected:
    test::ScopedEnvironment env;
    test::RecordingNotifier notifier;
    CPlay play;
};

// Wait 0 with loop 1 opens on the Endless radio. 2500 milliseconds shows as "2.5" seconds. y_mode
// is left unset, and the test expects its Absolute radio checked.
TEST_F(PlaySettingsDialogTest, OpensFromTheStoredFlags) {
    play.param.wait.wait = 0;
    play.param.wait.loop = 1;
    play.param.wait.x_mode = kPosCentre;
    play.param.wait.timed_milliseconds = 2500;
    CPlaySettingsDlg d(play.param.wait, play, kMediaWave, {});
    EXPECT_EQ(d.windowTitle(), "Play Settings");
    EXPECT_TRUE(d.play_radio(kPlayEndless)->isChecked());
    EXPECT_TRUE(d.x_group()->radio(kPosCentre)->isChecked());
    EXPECT_TRUE(d.y_group()->radio(kPosAbsolute)->isChecked());
    EXPECT_EQ(d.seconds_field()->edit()->text(), "2.5");
    // A wave media: the whole place and size group stays disabled.
    EXPECT_FALSE(d.width_edit()->isEnabled());
    EXPECT_FALSE(d.x_group()->field()->isEnabled());
    EXPECT_FALSE(d.fullscreen_box()->isEnabled());
    EXPECT_FALSE(d.default_size_button()->isEnabled());
}

// Each coordinate field stands on the line of its "Absolute" radio, the one that enables it (it stood
// beside "Centered").
TEST_F(PlaySettingsDialogTest, CoordinatesStandBesideAbsolute) {
    // The dialog is shown so that its layout assigns the geometries compared below.
    CPlaySettingsDlg d(play.param.wait, play, kMediaFlash, {100, 80});
    d.show();
    for (PositionGroup* group : {d.x_group(), d.y_group()}) {
        const QRect field = group->field()->geometry();
        const QRect absolute = group->radio(kPosAbsolute)->geometry();
        const QRect centred = group->radio(kPosCentre)->geometry();
        // The field's vertical centre must fall within the Absolute radio's rows and lie right of
        // it, but outside the Centered radio's rows.
        EXPECT_TRUE(field.center().y() >= absolute.top() && field.center().y() <= absolute.bottom())
            << group->title().toStdString();
        EXPECT_GT(field.left(), absolute.right());
        EXPECT_FALSE(field.center().y() >= centred.top() && field.center().y() <= centred.bottom());
    }
}

TEST_F(PlaySettingsDialogTest, TimerOnTheOneTimeModeSwitchesToTheEndlessLoop) {
    // Wait 0 with loop 0 opens on the one-time radio.
    play.param.wait.wait = 0;
    play.param.wait.loop = 0;
    CPlaySettingsDlg d(play.param.wait, play, kMediaFlash, {320, 240});
    d.show();
    EXPECT_TRUE(d.play_radio(kPlayOnce)->isChecked());
    Press(d.timer_box());
    EXPECT_TRUE(d.play_radio(kPlayEndless)->isChecked());
    EXPECT_FALSE(d.play_radio(kPlayOnce)->isEnabled());
    EXPECT_TRUE(d.seconds_field()->isEnabled());
    // A second press turns the timer off, so Once takes input again and the seconds field is
    // disabled.
    Press(d.timer_box());
    EXPECT_TRUE(d.play_radio(kPlayOnce)->isEnabled());
    EXPECT_FALSE(d.seconds_field()->isEnabled());
}

// Each row holds the typed seconds, whether OK accepts them, and the milliseconds stored. Values
// from 0 to 600 are accepted, trailing text after the number is allowed, and 600.5, negatives and
// non-numbers are rejected.
TEST_F(PlaySettingsDialogTest, OkStoresModesFlagsAndRoundedMilliseconds) {
    const struct {
        const char* typed;
        bool accepted;
        int milliseconds;
    } rows[] = {
        {"2.5", true, 2500},      {"0.29", true, 290},  // 0.29 * 1000 lies below 290 in binary
        {"2.01 sec", true, 2010}, {"600", true, 600000}, {"0", true, 0},
        {"600.5", false, 0},      {"-1", false, 0},      {"soon", false, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.typed);
        notifier.messages.clear();
        CPlaySettingsDlg d(play.param.wait, play, kMediaFlash, {320, 240});
        d.show();
        Press(d.play_radio(kPlayOnce));
        Press(d.x_group()->radio(kPosCentre));
        Retype(d.width_edit(), "100");
        // The field is enabled directly rather than through the timer box, so only the parsing and
        // range check are exercised.
        d.seconds_field()->setEnabled(true);
        Retype(d.seconds_field()->edit(), r.typed);
        ClickOk(&d);
        // A rejected value keeps the dialog from being accepted and shows exactly one message.
        EXPECT_EQ(d.result() == QDialog::Accepted, r.accepted);
        if (!r.accepted) {
            ASSERT_EQ(notifier.messages.size(), 1u);
            continue;
        }
        EXPECT_EQ(d.param().wait, 0);
        EXPECT_EQ(d.param().loop, 0);
        EXPECT_EQ(d.param().x_mode, kPosCentre);
        EXPECT_EQ(d.param().y_mode, kPosAbsolute);
        EXPECT_EQ(d.param().width, 100);
        // 0.29 must store 290, so the seconds are rounded to the nearest millisecond rather than
        // truncated.
        EXPECT_EQ(d.param().timed_milliseconds, r.milliseconds);
    }
}

TEST_F(PlaySettingsDialogTest, ArrowsKeepTheTimerWithinTenMinutes) {
    // With the timed flag set, the seconds field takes input without the dialog being shown.
    play.param.wait.timed = 1;
    CPlaySettingsDlg d(play.param.wait, play, kMediaFlash, {});
    ASSERT_TRUE(d.seconds_field()->isEnabled());
    const struct {
        const char* before;
        bool up;
        const char* after;
    } rows[] = {{"599.995", true, "600"},
                {"600", true, "600"},
                {"0", false, "0"},
                {"2.5", true, "2.51"},
                {"x", true, "0.01"}};
    // Step moves by 0.01 and clamps to 0..600 seconds. For example, 599.995 + 0.01 = 600.005
    // clamps to 600, 0 stepped down stays 0, and unreadable text counts as 0, so it steps to 0.01.
    for (const auto& r : rows) {
        d.seconds_field()->edit()->setText(r.before);
        d.seconds_field()->Step(r.up);
        EXPECT_EQ(d.seconds_field()->edit()->text(), r.after) << r.before;
    }
}

// Count's arrows stop at 5000, but OK accepts typed counts up to 999999 and rejects larger ones
// with one message. The dialog stays open, so the same dialog can retry.
TEST_F(PlaySettingsDialogTest, CountIsValidatedAndItsArrowsStopAtFiveThousand) {
    CPlaySettingsDlg d(play.param.wait, play, kMediaWave, {});
    d.show();
    Press(d.repeat_radio(kRepeatCount));
    ASSERT_TRUE(d.count_field()->isEnabled());
    d.count_field()->edit()->setText("5000");
    d.count_field()->Step(true);
    EXPECT_EQ(d.count_field()->edit()->text(), "5000");
    Retype(d.count_field()->edit(), "1000000");
    ClickOk(&d);
    EXPECT_NE(d.result(), QDialog::Accepted);
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0], "Please enter an integer between 1 and 999999.");
    Retype(d.count_field()->edit(), "999999");
    ClickOk(&d);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.param().count, 999999);
    EXPECT_EQ(d.param().infinite, 0);
    EXPECT_EQ(d.param().wait, 1);
}

}  // namespace
}  // namespace skenvara

/*
 * Works out, step by step, which Play settings controls take input from the choices. Open runs the
 * play-mode rule, the media rule and, for a fullscreen Flash media, the fullscreen rule once. Each
 * Choose or Set method then records one choice and reruns only the rule it touches. The enabled
 * flags therefore depend on the order of events as well as on the choices themselves.
 */
#include "builder/dialogs/media/play_settings_rules.h"

#include "engine/commands/media.h"

namespace skenvara {

void PlaySettingsRules::Open() {
    PlayModeRule();
    MediaRule();
    // Only a Flash movie can fill the screen: for other kinds the stored flag is not shown.
    c_.fullscreen = c_.fullscreen && c_.kind == kMediaFlash;
    if (c_.fullscreen) FullscreenRule();
}

void PlaySettingsRules::ChoosePlayMode(int mode) {
    c_.play_mode = mode;
    if (mode == kPlayWait) {
        PlayModeRule();
    } else {
        // Leaving the waiting mode disables the repeat controls outright. Going back to it reruns
        // the play-mode rule, which defers to the timer when the timer is ticked.
        e_.repeat = false;
        e_.count = false;
    }
}

void PlaySettingsRules::ChooseRepeat(int repeat) {
    c_.repeat = repeat;
    // The repeat choice affects only the count field.
    e_.count = repeat == kRepeatCount;
}

void PlaySettingsRules::SetTimer(bool ticked) {
    c_.timer = ticked;
    TimerRule();
}

void PlaySettingsRules::SetFullscreen(bool ticked) {
    c_.fullscreen = ticked;
    FullscreenRule();
}

void PlaySettingsRules::ChooseX(bool absolute) {
    c_.x_absolute = absolute;
    e_.x = absolute;
}

void PlaySettingsRules::ChooseY(bool absolute) {
    c_.y_absolute = absolute;
    e_.y = absolute;
}

void PlaySettingsRules::PlayModeRule() {
    // While the timer is ticked, the timer rule decides the repeat controls instead.
    if (c_.timer) {
        TimerRule();
        return;
    }
    e_.repeat = c_.play_mode == kPlayWait;
    e_.count = e_.repeat && c_.repeat == kRepeatCount;
}

void PlaySettingsRules::TimerRule() {
    // For example, ticking the timer in the waiting mode disables repeat, count and "Play 1 time
    // only" and enables the seconds. Unticking it again in the waiting mode enables the count even
    // under "Infinite".
    e_.repeat = !c_.timer && c_.play_mode == kPlayWait;
    e_.count = e_.repeat;
    e_.seconds = c_.timer;
    // The timer ends a movie that plays in the endless mode; the one-time mode is not offered with it.
    if (c_.timer && c_.play_mode == kPlayOnce) c_.play_mode = kPlayEndless;
    e_.once = !c_.timer;
}

void PlaySettingsRules::SetPositionAndSize(bool on) {
    e_.x = e_.y = e_.width = e_.height = on;
    e_.x_radios = e_.y_radios = on;
}

void PlaySettingsRules::MediaRule() {
    switch (c_.kind) {
        case kMediaWave:
        case kMediaMp3:
            SetPositionAndSize(false);
            e_.fullscreen = false;
            e_.default_size = false;
            break;
        case kMediaAvi:
            // For AVI only the X and Y fields are switched on; the radios, width and height keep
            // their current flags.
            e_.x = e_.y = true;
            break;
        case kMediaFlash:
            SetPositionAndSize(true);
            e_.fullscreen = true;
            e_.default_size = true;
            e_.timer = true;
            // For Flash each field follows its mode, so a centred axis has its radios enabled but
            // not its number.
            e_.x = c_.x_absolute;
            e_.y = c_.y_absolute;
            break;
        default:
            break;
    }
}

void PlaySettingsRules::FullscreenRule() {
    if (c_.fullscreen) {
        // Fullscreen switches position and size off. Unticking it reruns the media rule, which for
        // Flash switches them back on.
        SetPositionAndSize(false);
        e_.default_size = false;
    } else {
        MediaRule();
    }
}

}  // namespace skenvara

#pragma once
// Which controls of the Play settings dialog take input, free of widgets. The rules are run by events, in
// the order the dialog meets them, and some leave the state a later rule finds (unticking the timer
// enables the count even under "Infinite"), so they are kept as steps rather than as one function of the
// choices.
#include <cstdint>

namespace skenvara {

enum PlayMode : int { kPlayWait = 0, kPlayEndless = 1, kPlayOnce = 2 };
enum RepeatChoice : int { kRepeatInfinite = 0, kRepeatCount = 1 };

// The choices the rules read (and, for the play mode, change).
struct PlaySettingsChoices {
    int32_t kind = 0;  // the media kind; 0 when no media is chosen
    int play_mode = kPlayWait;
    int repeat = kRepeatInfinite;
    bool timer = false;
    bool fullscreen = false;
    bool x_absolute = true;
    bool y_absolute = true;
};

// Whether each control (or pair of radios) takes input.
struct PlaySettingsEnabled {
    bool repeat = true;  // "&Infinite" and "&Repeat"
    bool count = true;
    bool once = true;  // "No wait - Play 1 time only"
    bool timer = false;
    bool seconds = false;
    bool x_radios = false, y_radios = false;
    bool x = false, y = false, width = false, height = false;
    bool fullscreen = false;
    bool default_size = false;

    bool operator==(const PlaySettingsEnabled&) const = default;
};

class PlaySettingsRules {
public:
    explicit PlaySettingsRules(const PlaySettingsChoices& choices) : c_(choices) {}

    // The dialog opens: the play-mode rule, the media rule and, for a Flash media shown full screen, the
    // fullscreen rule.
    void Open();
    void ChoosePlayMode(int mode);
    void ChooseRepeat(int repeat);
    void SetTimer(bool ticked);
    void SetFullscreen(bool ticked);
    void ChooseX(bool absolute);
    void ChooseY(bool absolute);

    const PlaySettingsChoices& choices() const { return c_; }
    const PlaySettingsEnabled& enabled() const { return e_; }

private:
    void PlayModeRule();
    void TimerRule();
    void MediaRule();
    void FullscreenRule();
    void SetPositionAndSize(bool on);

    PlaySettingsChoices c_;
    PlaySettingsEnabled e_;
};

}  // namespace skenvara

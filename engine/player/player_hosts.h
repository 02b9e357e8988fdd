#pragma once
// What one player reaches outside the engine besides its window: everything its commands need comes with
// it, so that two players in one process never share it. The window is not here: a player always has
// one, so it stays a reference of its own beside these; a host here may be missing (null), and the
// commands that need it then do without. Nothing is owned; every host outlives the player it is given to.
namespace skenvara {

class DesktopPictureSource;
class EngineEnvironment;
class Notifier;
class MciNotifyTarget;
class SoundOutput;
class WebHosts;

struct PlayerHosts {
    // The machine's screen sizes and clocks that positions, random picks and effects are drawn from;
    // without one, the environment of the engine services in force.
    const EngineEnvironment* environment = nullptr;
    // Where the play's messages go (an image that cannot be shown, a page that cannot be); without one,
    // the notifier of the engine services in force.
    Notifier* notifier = nullptr;
    // This machine's desktop and wallpaper pictures (the runtime's start-up snapshots); the builder's
    // preview has none.
    DesktopPictureSource* desktop_pictures = nullptr;
    // Where wave, MP3 and MIDI sounds play (the process's output); without one the scene plays silently.
    SoundOutput* sound = nullptr;
    // Told when the MIDI device's plays end, and then plays a looping song again (the runtime's saver
    // window); without one the device loops by itself.
    MciNotifyTarget* mci_notify = nullptr;
    // Where ShowHTML pages and Flash movies open (over the player's window); without it they are skipped.
    WebHosts* web = nullptr;
};

}  // namespace skenvara

// Playing and stopping a Media's sound on the player's media, and the Play and Stop commands.
#include "engine/environment.h"
#include "engine/media.h"
#include "engine/scene_thread.h"

namespace skenvara {

namespace {
// Plays MIDI bytes from a new file in the private temporary folder; the file goes when the play ends
// (waited) or when the device is stopped.
void PlayMidi(const ByteBuffer& data, bool wait, bool loop, CSceneThread& player) {
    PlayerMedia& media = player.media();
    const bool runtime = Env().Flavour() == EngineFlavour::Runtime;
    // A song that does not open or play ends a waited play at once.
    const bool playing = media.StartMidi(data, loop, runtime ? StringTable::Runtime : StringTable::Builder);
    if (!playing || wait) {
        if (playing) WaitForAny({&media.midi().finished_event(), &player.stop_event()});
        media.StopMidi();
    }
}
}  // namespace

void CMedia::Play(bool wait, bool loop, CSceneThread& player, const Rect&, int) {
    PlayerMedia& media = player.media();
    switch (kind) {
        case kMediaWave:
            media.StopWave();
            if (Env().Flavour() == EngineFlavour::Builder) media.mp3().Stop();
            if (WavePlayer* wave = media.wave()) wave->Play(data, wait, loop, &player.stop_event());
            break;
        case kMediaMp3:
            media.StopWave();
            media.mp3().Play(data, wait, loop, &player.stop_event());
            break;
        case kMediaMidi:
            PlayMidi(data, wait, loop, player);
            break;
        default:
            // Video and Flash play in their hosts.
            break;
    }
}

void CMedia::Stop(CSceneThread& player) {
    PlayerMedia& media = player.media();
    switch (kind) {
        case kMediaWave:
            media.StopWave();
            break;
        case kMediaMp3:
            media.mp3().Stop();
            break;
        case kMediaMidi:
            media.StopMidi();
            break;
        default:
            break;
    }
}

bool CPlay::Execute(DeviceContext&, int&, CSceneThread& player) {
    auto* media = dynamic_cast<CMedia*>(param.target);
    if (!media) return true;
    CPlayWaitParam& w = param.wait;
    Rect rect;
    if (media->kind == kMediaFlash) {
        if (w.width == 0 && w.height == 0) media->GetFlashFrameSize(w.width, w.height);
        const Size screen = Env().ScreenSize();
        if (w.fullscreen) {
            rect = Rect{0, 0, screen.cx, screen.cy};
        } else {
            auto half = [](int length) { return length / 2 != 0 ? length / 2 : 1; };
            const int x = w.x_mode == 1 ? screen.cx / 2 - half(w.width) : w.x;
            const int y = w.y_mode == 1 ? screen.cy / 2 - half(w.height) : w.y;
            rect = Rect::FromSize(x, y, w.width, w.height);
        }
    } else {
        rect = Rect::FromSize(w.x, w.y, w.width, w.height);
    }
    const int timer = w.timed ? w.timed_milliseconds : -1;
    if (!w.wait) {
        media->Play(false, w.loop != 0, player, rect, timer);
        return true;
    }
    for (int played = 0; (w.infinite || played < w.count) && !player.StopRequested(); ++played) {
        media->Play(true, false, player, rect, timer);
        // A timed Flash movie plays once.
        if (media->kind == kMediaFlash && timer != -1) break;
    }
    return true;
}

bool CStop::Execute(DeviceContext&, int&, CSceneThread& player) {
    if (auto* media = dynamic_cast<CMedia*>(param.target)) media->Stop(player);
    return true;
}

}  // namespace skenvara

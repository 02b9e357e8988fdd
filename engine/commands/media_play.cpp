// Playing and stopping a Media's sound and video on the player's media, and the Play and Stop commands.
#include "engine/base/environment.h"
#include "engine/base/notifier.h"
#include "engine/commands/media.h"
#include "engine/media/mci_media_wnd.h"
#include "engine/pages/flash_header.h"
#include "engine/painting/host_rect.h"
#include "engine/player/scene_thread.h"
#include "platform/util/data_files.h"

namespace skenvara {

namespace {
// Plays MIDI bytes from a new file in the private temporary folder; the file goes when the play ends
// (waited) or when the device is stopped.
bool PlayMidi(const ByteBuffer& data, bool wait, bool loop, CSceneThread& player, std::string& failure) {
    PlayerMedia& media = player.media();
    const bool playing = media.StartMidi(data, loop, player.string_table(), &failure);
    if (!playing || wait) {
        if (playing) WaitForAny({&media.midi().finished_event(), &player.stop_event()});
        media.StopMidi();
    }
    if (!playing && failure.empty()) failure = "no MIDI song that can be played";
    return playing;
}
// Plays video bytes from a new file at the rectangle's top left corner, at the video's own size. A waited
// play returns when the video has played (once, or until a stop when looping); otherwise the video window
// repeats it until a Stop, another video or the end of the play. The file goes with the play.
bool PlayVideo(const ByteBuffer& data, bool wait, bool loop, CSceneThread& player, const Rect& rect,
               std::string& failure) {
    PlayerMedia& media = player.media();
    media.StopVideo();
    if (player.flavour() == EngineFlavour::Runtime && !wait) media.RenewVideo();
    CPlayerWnd* video = media.video();
    // Without a video window a play that does not wait has nowhere to go.
    if (!wait && !video) return false;
    TempDataFileResult file = WriteTempDataFile(data, ".avi", player.string_table());
    if (!file.ok) {
        failure = std::move(file.message);
        return false;
    }
    if (wait) {
        CMciMediaWnd window(media.output(), &player.stop_event());
        window.CreateAndPlay(loop ? 1 : -1, rect.left, rect.top, player.window(), file.path);
        window.StopAndClose();
        failure = window.last_error;
        return failure.empty();
    }
    video->OnCommand(PlayerCommand::Open(file.path));
    if (!video->is_open()) {
        failure = video->open_error();
        return false;
    }
    video->OnCommand(PlayerCommand::SetPos(Point{rect.left, rect.top}));
    video->OnCommand(PlayerCommand::Play(0));
    return true;
}
// How long a Stop waits for a movie to end, and a new movie for the one before it.
constexpr int kFlashStopWaitMs = 5000;
constexpr int kFlashSwitchWaitMs = 500;

// Plays a movie from a new temporary file in the Flash host; the host deletes the file when the movie
// ends. Waiting ends with the movie or a stop.
bool PlayFlash(const ByteBuffer& data, bool wait, bool loop, CSceneThread& player, const Rect& rect,
               int timer, std::string& failure) {
    PlayerPages& pages = player.pages();
    WebHosts* web = pages.ShowingHosts();
    if (!web || !web->IsFlashInstalled()) return false;
    // The host learns that a movie does not load only after it has started it.
    if (!IsFlashMovie(data)) {
        failure = "no Flash movie";
        return false;
    }
    TempDataFileResult file = WriteTempDataFile(data, ".swf", player.string_table());
    if (!file.ok) {
        failure = std::move(file.message);
        return false;
    }
    if (pages.FlashRunning()) {
        pages.StopFlash();
        WaitForAny({pages.flash_ended(), &player.stop_event()}, kFlashSwitchWaitMs);
    }
    FlashStart start;
    start.rect = rect;
    start.movie_path = file.path;
    start.loop = loop;
    start.wait = wait;
    start.timed = timer != -1;
    start.play_time = timer;
    auto ended = std::make_shared<ManualResetEvent>();
    pages.SetFlash(web->PlayFlash(start, ended), ended);
    if (wait) WaitForAny({ended.get(), &player.stop_event()});
    return true;
}

void StopFlash(CSceneThread& player) {
    PlayerPages& pages = player.pages();
    if (!pages.FlashRunning()) return;
    pages.StopFlash();
    WaitForAny({pages.flash_ended(), &player.stop_event()}, kFlashStopWaitMs);
}
}  // namespace

bool CMedia::Play(bool wait, bool loop, CSceneThread& player, const Rect& rect, int timer,
                  std::string* failure) {
    PlayerMedia& media = player.media();
    std::string why;
    bool played = false;
    // A device this player does not have skips its kinds without a word; an empty media plays nothing.
    const bool sound = media.output() && media.output()->can_play() && !data.empty();
    switch (kind) {
        case kMediaWave:
            media.StopWave();
            if (player.flavour() == EngineFlavour::Builder) media.mp3().Stop();
            played = sound && media.PlayWave(data, wait, loop, &player.stop_event(), &why);
            break;
        case kMediaMp3:
            media.StopWave();
            played = sound && media.mp3().Play(data, wait, loop, &player.stop_event());
            if (sound && !played) why = "no MP3 sound that can be decoded";
            break;
        case kMediaMidi:
            played = sound && PlayMidi(data, wait, loop, player, why);
            break;
        case kMediaAvi:
            played = !data.empty() && PlayVideo(data, wait, loop, player, rect, why);
            break;
        case kMediaFlash:
            played = !data.empty() && PlayFlash(data, wait, loop, player, rect, timer, why);
            break;
        default:
            // A kind this player does not know plays nothing.
            break;
    }
    if (failure) *failure = played ? std::string() : std::move(why);
    return played;
}

bool CMedia::PlayInScene(bool wait, bool loop, CSceneThread& player, const Rect& rect, int timer) {
    if (failed_in_ == player.play_id()) return false;
    std::string failure;
    if (Play(wait, loop, player, rect, timer, &failure)) return true;
    // A play that the player's stop ended has not failed: nothing is said as the scene ends.
    if (failure.empty() || player.StopRequested()) return false;
    failed_in_ = player.play_id();
    std::string text = display_name.empty() ? std::string("?") : display_name;
    text += "\n";
    text += kMediaCannotPlayMessage;
    text += "\n" + failure;
    player.notifier().MessageBox(text, MessageIcon::Exclamation, MessageButtons::Ok);
    return false;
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
        case kMediaAvi:
            media.StopVideo();
            break;
        case kMediaFlash:
            StopFlash(player);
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
    const Size window = AreaOf(player.window());
    if (media->kind == kMediaFlash) {
        if (w.width == 0 && w.height == 0) media->GetFlashFrameSize(w.width, w.height);
        const Size screen = player.environment().ScreenSize();
        if (w.fullscreen) {
            rect = HostRect(0, 0, screen.cx, screen.cy, window);
        } else {
            auto half = [](int length) { return length / 2 != 0 ? length / 2 : 1; };
            const int64_t x = w.x_mode == 1 ? int64_t{screen.cx / 2} - half(w.width) : w.x;
            const int64_t y = w.y_mode == 1 ? int64_t{screen.cy / 2} - half(w.height) : w.y;
            rect = NoLargerThanWindow(HostRect(x, y, w.width, w.height, window), window);
        }
    } else {
        // A video shows at its own size: only its corner counts.
        const Point at = HostPosition(w.x, w.y, window);
        rect = Rect{at.x, at.y, at.x, at.y};
    }
    const int timer = w.timed ? w.timed_milliseconds : -1;
    if (!w.wait) {
        media->PlayInScene(false, w.loop != 0, player, rect, timer);
        return true;
    }
    // A play that does not start is not tried again in this pass: it would only fail again at once.
    for (int played = 0; (w.infinite || played < w.count) && !player.StopRequested(); ++played) {
        if (!media->PlayInScene(true, false, player, rect, timer)) break;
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

#pragma once
// The thread that plays a scene's command list on a window: every enabled command in list order, loops
// moving its position, an optional pause after each command that reports a step, calibrated pauses for
// effects and moves, and a stop that ends every wait at once. Created in calibrate mode it only counts,
// to measure the machine.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>

#include "engine/model/command_list.h"
#include "engine/pages/player_pages.h"
#include "engine/painting/effects/effect_context.h"
#include "engine/painting/picture_budget.h"
#include "engine/painting/player_window.h"
#include "engine/player/player_hosts.h"
#include "engine/player/player_media.h"
#include "platform/string_table.h"
#include "platform/sync/event.h"
#include "platform/sync/thread.h"

namespace skenvara {

// How the program plays: which program it is, and what the player takes from the builder's options (the
// runtime uses the defaults).
struct PlayerSettings {
    int wait_slice_ms = 100;
    int beep_interval_ms = 100;
    EngineFlavour flavour = EngineFlavour::Builder;
};

class CSceneThread : public EffectPacer {
public:
    enum class Mode { Play, Calibrate };

    // Plays `commands` on `window`, with `hosts` for what else the play reaches. All must outlive the
    // thread; the list must not change while it plays.
    CSceneThread(PlayerWindow& window, CCommandList& commands, PlayerSettings settings = {},
                 PlayerHosts hosts = {});
    // Counts into `*count` until stopped (calibration).
    explicit CSceneThread(uint32_t* count);
    // Stops and joins.
    ~CSceneThread() override;
    CSceneThread(const CSceneThread&) = delete;
    CSceneThread& operator=(const CSceneThread&) = delete;

    // Starts the thread once; false when it was started before or cannot be.
    bool Start();
    // Stops the thread from another thread and waits for it to end. Safe at any time, and more than once.
    void Kill();
    // Whether the thread has finished its work (its clean-up included).
    bool IsFinished() const { return exit_done_.IsSet(); }
    // Waits up to `timeout_ms` (negative: no limit) for the thread to finish.
    bool WaitFinished(int64_t timeout_ms) const { return exit_done_.Wait(timeout_ms); }
    // Calibration: waits at most `timeout_ms` until the player counts; false when it has not begun.
    bool WaitCounting(int64_t timeout_ms) const { return counting_.Wait(timeout_ms); }

    // Step mode (the preview): pause after each command that reports a step.
    void SetStepMode(bool on) { step_mode_.store(on, std::memory_order_relaxed); }
    bool step_mode() const { return step_mode_.load(std::memory_order_relaxed); }
    void RequestPause() { step_request_.Set(); }
    void Continue() { step_go_.Set(); }
    // Set while the player waits in a step.
    ManualResetEvent& paused_event() { return paused_; }
    // Waits until the player has paused more than `seen` times in all, or has finished, or the time-out
    // (negative: none) passes; returns the number of pauses so far. A caller that drives the steps calls
    // it with the count it last saw, then Continue.
    uint64_t WaitForNextPause(uint64_t seen, int64_t timeout_ms = kInfinite);
    // Set once the thread has finished its work.
    ManualResetEvent& finished_event() { return exit_done_; }

    // Pauses while a step was requested, until Continue or a stop. Called by the player after a command
    // that reports a step, and by Move between frames.
    void WaitStep();
    // The calibrated pause of effects and moves: (scale - speed) x 10 microseconds, nothing when speed is
    // at or above the scale, ended at once by a stop. Over a series of pauses the oversleep of one is
    // taken from the next, so that the series keeps its total length.
    void Delay(uint32_t speed, uint32_t scale) override;
    // The pause between two frames of a Move: Delay's with the Move's scale, but never under a
    // millisecond. A Move at the fastest speed has no pause of its own, and a free Move whose end never
    // comes would otherwise draw as fast as the processor goes for as long as the scene lasts.
    void MoveDelay(uint32_t speed);
    // Waits `ms` milliseconds or until a stop; true when stopped.
    bool Sleep(int64_t ms) { return stop_.Wait(ms); }

    bool StopRequested() const override { return stop_.IsSet(); }
    void SleepMs(int ms) override { Sleep(ms); }
    uint32_t TickCount() const override { return env_->TickCount(); }
    ManualResetEvent& stop_event() { return stop_; }
    PlayerWindow& window() { return *window_; }
    // The hosts of this player's play (a missing one is null).
    const PlayerHosts& hosts() const { return hosts_; }
    // The machine the play runs on, and where its messages go (those of the hosts, else those in force).
    const EngineEnvironment& environment() const { return *env_; }
    Notifier& notifier() const { return *notifier_; }
    EngineFlavour flavour() const { return settings_.flavour; }
    // The string table of the program that plays, for the messages of the files the play writes.
    StringTable string_table() const {
        return settings_.flavour == EngineFlavour::Runtime ? StringTable::Runtime : StringTable::Builder;
    }
    // What the pictures of this play may keep between draws (player thread only).
    PictureBudget& picture_budget() { return picture_budget_; }
    // Tells this player's play from every other one in the process (never 0).
    uint64_t play_id() const { return play_id_; }
    const PlayerSettings& settings() const { return settings_; }
    // The play's sound players (player thread only; the MIDI device's commands from any thread).
    PlayerMedia& media() { return media_; }
    // The play's page, Flash movie and saved area (player thread only, until joined).
    PlayerPages& pages() { return pages_; }
    // Silences the wave, MP3 and MIDI sounds now playing, and a waited one lets its player go on (the
    // preview's Sound button); safe from any thread.
    void SilenceSounds();

    // The URL the Url command hands over (kept for the builder's preview, forwarded to the window).
    void SetExitUrl(const std::string& url, int key_mode);
    void ClearExitUrl();
    std::string exit_url() const;
    int exit_key_mode() const;

private:
    void Run();
    void Play();
    void Calibrate();
    void ReportFailure(const CCommand& command, const std::exception& error);
    // Waits `wanted_ns` less what earlier pauses overslept, ended at once by a stop.
    void Pause(int64_t wanted_ns);

    PlayerWindow* window_ = nullptr;
    CCommandList* commands_ = nullptr;
    PlayerSettings settings_;
    PlayerHosts hosts_;
    const EngineEnvironment* env_;
    Notifier* notifier_;
    Mode mode_;
    uint32_t* count_ = nullptr;

    ManualResetEvent stop_;
    ManualResetEvent exit_done_;
    ManualResetEvent step_request_;
    ManualResetEvent step_go_;
    ManualResetEvent paused_;
    std::atomic<bool> step_mode_{false};
    std::mutex pause_mutex_;
    std::condition_variable pause_changed_;
    uint64_t pauses_ = 0;
    bool finished_ = false;

    mutable std::mutex url_mutex_;
    std::string exit_url_;
    int exit_key_mode_ = -1;

    int64_t oversleep_ns_ = 0;  // player thread only
    PictureBudget picture_budget_;
    PlayerMedia media_;
    PlayerPages pages_;
    const uint64_t play_id_;
    Thread thread_;
    std::atomic<bool> started_{false};
    ManualResetEvent counting_;
};

// Runs a calibrating player for `duration_ms` (at least 1 ms) and returns what it counted; 0 when no
// thread could start.
uint32_t MeasureCalibrationCount(int duration_ms);

}  // namespace skenvara

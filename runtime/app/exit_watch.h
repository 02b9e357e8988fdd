#pragma once
// Ends the saver at once, whatever its GUI thread is doing (starting the web engine, loading a long scene,
// inside a long decode). A thread of its own receives the signals that end the program and, in run mode,
// is a client of the X server of its own: it holds the input of a full-screen saver and watches the
// window that a screen saver daemon gave it. When one of them ends the saver, it takes the program's
// windows off the screen itself, arms the exit deadline, and only then asks the GUI thread to close in
// order; the window is gone at once and the process ends within the deadline.
#include <sys/types.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/sync/thread.h"

class QObject;

namespace skenvara {

class ExitDeadline;

// The Windows virtual-key number of an X keysym: letters and digits by their upper-case character, the
// function keys, Enter, Escape and Space; 0xFF for any other key (a key press all the same).
int VirtualKeyOfKeysym(uint32_t keysym);

class ExitWatch {
public:
    // What the user did, judged on the watch's thread (the owner locks what they share with its GUI
    // thread). Each returns true when the saver is to end.
    struct InputRules {
        std::function<bool(int vk, bool alt)> key;
        // The pointer's position in logical screen pixels.
        std::function<bool(int x, int y)> move;
        std::function<bool(bool double_click)> button;
    };

    // The deadline (`deadline_ms` from an end decided here; none: not bounded) bounds the program's end.
    ExitWatch(ExitDeadline* deadline, int deadline_ms);
    // Stops the thread; the signals' own action (ending the process) is back.
    ~ExitWatch();
    ExitWatch(const ExitWatch&) = delete;
    ExitWatch& operator=(const ExitWatch&) = delete;

    // Starts the thread and catches SIGTERM and SIGINT from now on; false when it cannot (the signals
    // then keep their own action).
    bool Start();
    // `end` closes the program in order; it is queued to `receiver`'s thread (the GUI thread) once an end
    // was decided here. Null: nothing is queued any more (the receiver goes). An end decided before there
    // was one is left to ended().
    void SetEndHandler(QObject* receiver, std::function<void()> end);

    // GUI thread, run mode: watches the X server as a client of its own. `own_base` is the resource id
    // base of the program's own connection (every window of the program's bears it); `host` the window of
    // a screen saver daemon that the saver plays in, whose end ends the saver (0: full screen).
    void WatchRun(uint32_t own_base, uint32_t host);
    // GUI thread: takes the keyboard, and the pointer when `pointer`, for a full-screen saver, until
    // ReleaseInput; `rules` judge what arrives. `ratio` is the screen's device pixels per logical pixel,
    // `double_click_ms` the longest time between the presses of a double click.
    void TakeInput(InputRules rules, bool pointer, double ratio, int double_click_ms);
    // GUI thread: gives the input back; once this returns no rule runs any more, so their owner may go.
    void ReleaseInput();

    // An end was decided here.
    bool ended() const { return ended_.load(); }

private:
    struct Request {
        uint32_t own_base = 0;
        uint32_t host = 0;
        bool run = false;
        bool input = false;
        bool pointer = false;
        double ratio = 1;
        int double_click_ms = 400;
        bool stop = false;
    };

    void Loop();
    void Wake();
    // Thread: what the GUI thread asked since the last look.
    void TakeRequests();
    void Connect();
    void ReadKeyboardMapping();
    uint32_t KeysymOf(uint8_t keycode) const;
    void MakeCatcher();
    // Asks for the grabs not yet held; true when all that are wanted are held.
    bool Grab();
    void Ungrab();
    void Handle(const xcb_generic_event_t* event);
    // Asks the rules (none after ReleaseInput) and ends the saver when they say so.
    void Judge(const std::function<bool(const InputRules&)>& ask);
    void End();
    bool IsOwn(xcb_window_t window) const;
    // Unmaps every shown window of the program's among the children of `parent`.
    void HideOwnChildren(xcb_window_t parent);

    ExitDeadline* deadline_;
    const int deadline_ms_;
    std::mutex end_mutex_;
    QObject* end_receiver_ = nullptr;
    std::function<void()> end_;
    Thread thread_;
    int wake_fd_ = -1;
    std::atomic<bool> ended_{false};

    std::mutex request_mutex_;
    Request request_;

    // Held while a rule runs; ReleaseInput takes it to clear them.
    std::mutex rules_mutex_;
    InputRules rules_;

    // The thread's own from here on.
    Request wanted_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    uint32_t id_mask_ = 0;
    xcb_window_t catcher_ = 0;
    xcb_cursor_t blank_cursor_ = 0;
    bool keyboard_held_ = false;
    bool pointer_held_ = false;
    uint8_t min_keycode_ = 0;
    uint8_t keysyms_per_keycode_ = 0;
    std::vector<uint32_t> keysyms_;
    uint32_t last_press_time_ = 0;
    uint8_t last_press_button_ = 0;
    int last_press_x_ = 0;
    int last_press_y_ = 0;
};

}  // namespace skenvara

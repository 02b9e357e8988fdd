#pragma once
// A small command layer in the manner of the media control interface: a device is opened by type (only
// the MIDI sequencer exists here, on FluidSynth), driven by numbered commands, and keeps the last error.
// A MIDI file device plays one file from the private temporary folder, once or looping. Without a
// notification window it loops by itself and sets its finished event when a play that does not loop ends;
// with one, every end of a play goes to the window, which plays the song again or sets the event
// (AnswerMciNotify). Commands may come from any thread: the player's, the preview's Sound button, the
// window's answer.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "engine/media/midi_sequencer.h"
#include "platform/sync/event.h"

namespace skenvara {

using MciError = uint32_t;

// Commands, flags, items and errors, numbered as the media control interface numbers them.
enum MciCommand : uint32_t {
    kMciOpen = 0x0803,
    kMciClose = 0x0804,
    kMciPlay = 0x0806,
    kMciStop = 0x0808,
    kMciInfo = 0x080A,
    kMciStatus = 0x0814,
};
constexpr uint32_t kMciNotify = 0x1;
constexpr uint32_t kMciWait = 0x2;
constexpr uint32_t kMciStatusItem = 0x100;
constexpr uint32_t kMciOpenShareable = 0x100;
constexpr uint32_t kMciOpenElement = 0x200;
constexpr uint32_t kMciOpenTypeId = 0x1000;
constexpr uint32_t kMciOpenType = 0x2000;
constexpr uint32_t kMciInfoProduct = 0x100;
constexpr uint32_t kMciInfoFile = 0x200;
constexpr uint32_t kMciDevtypeSequencer = 523;
constexpr uint32_t kMciStatusMode = 4;
enum MciMode : uint32_t { kMciModeNotReady = 524, kMciModeStop = 525, kMciModePlay = 526 };
enum MciErrorCode : MciError {
    kMciOk = 0,
    kMciErrInvalidDeviceId = 257,
    kMciErrUnrecognizedCommand = 261,
    kMciErrInvalidDeviceName = 263,
    kMciErrCannotLoadDriver = 266,
    kMciErrUnsupportedFunction = 274,
    kMciErrFileNotFound = 275,
    kMciErrInvalidFile = 296,
};
constexpr uint32_t kMciNotifySuccessful = 1;

// The parameter block of a command: what it reads and what it returns.
struct MciParams {
    std::string device_type;  // open by name
    uint32_t device_type_id = 0;
    std::string element;  // open: the file
    uint32_t item = 0;    // status
    uint64_t value = 0;   // status: the answer
    std::string text;     // info: the answer
};

// Told when a play with notification ends by itself. Called on the sound output's thread, which must not
// wait there for the device: a target passes the notice on to a thread of its own.
class MciNotifyTarget {
public:
    virtual void OnMciNotify(uint32_t device_id, uint32_t code) = 0;

protected:
    virtual ~MciNotifyTarget() = default;
};

class CMciDevice {
public:
    explicit CMciDevice(SoundOutput* output) : sequencer_(output) {}
    virtual ~CMciDevice();
    CMciDevice(const CMciDevice&) = delete;
    CMciDevice& operator=(const CMciDevice&) = delete;

    virtual MciError Open(const std::string& type, bool shareable);
    virtual MciError OpenByTypeId(uint32_t type_id, bool shareable);
    virtual MciError Close();
    // The status value of `item`; 0 when the command fails.
    virtual uint64_t GetStatus(uint32_t item);
    virtual uint64_t GetMode() { return GetStatus(kMciStatusMode); }
    virtual MciError GetInfo(uint32_t flags, std::string& text);

    // Runs one command on this device; a nonzero result is kept as the last error.
    MciError SendCommand(uint32_t message, uint32_t flags, MciParams& params);
    // Set before the first play; null plays without notices.
    void SetNotifyWindow(MciNotifyTarget* target) { notify_ = target; }
    uint32_t GetDeviceId() const { return device_id_.load(); }
    MciError last_error() const;

protected:
    MciError SendLocked(uint32_t message, uint32_t flags, MciParams& params);
    MciError Execute(uint32_t message, uint32_t flags, MciParams& params);
    // On the output's thread, without the device's lock; `play` numbers the play that ended.
    virtual void PlayEnded(uint64_t play);

    mutable std::mutex mutex_;
    MidiSequencer sequencer_;
    std::atomic<uint32_t> device_id_{0};
    MciError last_error_ = kMciOk;
    MciNotifyTarget* notify_ = nullptr;
    std::string element_;
    // Counts every open, close, play and stop, so that the end of a play can be told from a stale one.
    uint64_t commands_ = 0;
    std::atomic<uint64_t> ended_play_{0};
};

class CMidiFileDevice : public CMciDevice {
public:
    explicit CMidiFileDevice(SoundOutput* output) : CMciDevice(output) {}
    // Stops, closes and deletes the temporary file.
    ~CMidiFileDevice() override;

    // Opens the sequencer on the MIDI file at `path`.
    MciError Open(const std::string& path, bool shareable) override;
    MciError Close() override;
    // Plays from the start. Without a notification window it loops while the loop flag is set and sets the
    // finished event when a play that does not loop ends; with one, the window is told of every end.
    MciError Play();
    MciError Stop();
    // The window's answer to the end of a looping play: closes the device, opens the same file again (not
    // shareable) and plays it. False, doing nothing, when the play of `device_id` is not the one that
    // ended last, or something was done with the device since it ended (a stale notice).
    bool PlayAgain(uint32_t device_id);
    // Deletes the temporary file, if any, and forgets it.
    void DeleteFile();

    ManualResetEvent& finished_event() { return finished_; }
    // Both set by the player before each play.
    std::atomic<int> loop{0};
    std::string file_path;

private:
    MciError OpenLocked(const std::string& path, bool shareable);
    MciError PlayLocked();
    void PlayEnded(uint64_t play) override;
    ManualResetEvent finished_;
};

// What the notification window does with a notice (the MIDI cycle's second half): a notice of another
// device than the player's MIDI device `midi` (null when none plays) sets `media_event`; an unsuccessful
// end is ignored; a looping play is played again; the end of any other play sets the finished event.
void AnswerMciNotify(CMidiFileDevice* midi, uint32_t device_id, uint32_t code, ManualResetEvent& media_event);

}  // namespace skenvara

/*
 * Devices take commands through SendCommand, or through SendLocked from a derived class that
 * already holds the mutex; both run Execute and keep any nonzero result as the last error. Execute
 * needs a device id for everything but open and drives the FluidSynth sequencer. Each successful
 * open draws a fresh id from one process-wide counter. A play's end callback carries the command
 * count from when the play started, and PlayEnded stores it, so PlayAgain can tell a current end
 * from one followed by other commands. CMidiFileDevice adds opening by file, looping and the
 * finished event, and AnswerMciNotify is the notification window's side.
 */
#include "engine/media/mci_device.h"

#include <unistd.h>

#include <atomic>

namespace skenvara {

namespace {
// Incremented before use, so the first id is 1 and 0 stays free to mean "no device".
std::atomic<uint32_t> g_device_ids{0};
}

CMciDevice::~CMciDevice() {
    sequencer_.Stop();
}

MciError CMciDevice::SendCommand(uint32_t message, uint32_t flags, MciParams& params) {
    std::lock_guard lock(mutex_);
    return SendLocked(message, flags, params);
}

MciError CMciDevice::SendLocked(uint32_t message, uint32_t flags, MciParams& params) {
    const MciError error = Execute(message, flags, params);
    if (error != kMciOk) last_error_ = error;
    return error;
}

MciError CMciDevice::last_error() const {
    std::lock_guard lock(mutex_);
    return last_error_;
}

MciError CMciDevice::Execute(uint32_t message, uint32_t flags, MciParams& params) {
    // A play, status or close before any open fails here with kMciErrInvalidDeviceId.
    if (message != kMciOpen && device_id_ == 0) return kMciErrInvalidDeviceId;
    // Status and info are not counted, so asking the mode does not make a pending end notice look
    // stale.
    if (message == kMciOpen || message == kMciClose || message == kMciPlay || message == kMciStop)
        ++commands_;
    switch (message) {
        case kMciOpen: {
            const bool by_id = flags & kMciOpenTypeId;
            // by_id decides which field names the type: the numeric id, or the name "sequencer".
            if (by_id ? params.device_type_id != kMciDevtypeSequencer : params.device_type != "sequencer")
                return kMciErrInvalidDeviceName;
            sequencer_.Stop();
            // An open without an element still gets an id, but with no element_ a later play
            // answers kMciErrUnsupportedFunction.
            if (flags & kMciOpenElement) {
                if (::access(params.element.c_str(), R_OK) != 0) return kMciErrFileNotFound;
                if (MidiSoundFontPath().empty()) return kMciErrCannotLoadDriver;
                if (!sequencer_.Load(params.element)) return kMciErrInvalidFile;
                element_ = params.element;
            }
            // A reopen gets a new id, so a notice still carrying the old one no longer matches in
            // PlayAgain or AnswerMciNotify.
            device_id_ = ++g_device_ids;
            return kMciOk;
        }
        case kMciClose:
            sequencer_.Stop();
            device_id_ = 0;
            element_.clear();
            return kMciOk;
        case kMciPlay: {
            if (element_.empty()) return kMciErrUnsupportedFunction;
            const bool notify = flags & kMciNotify;
            // The count after this play's own increment: open then play gives 2, and a later stop
            // makes it 3, so an end reporting 2 is then stale.
            const uint64_t play = commands_;
            // A nonzero value asks the sequencer to loop by itself; PlayLocked sets it only
            // without a window.
            const bool started = sequencer_.Play(params.value != 0, [this, notify, play] {
                if (notify) PlayEnded(play);
            });
            return started ? kMciOk : kMciErrCannotLoadDriver;
        }
        case kMciStop:
            sequencer_.Stop();
            return kMciOk;
        case kMciStatus:
            if (!(flags & kMciStatusItem) || params.item != kMciStatusMode) return kMciErrUnsupportedFunction;
            // No element means not ready; otherwise the sequencer's own state picks play or stop.
            params.value = element_.empty()       ? kMciModeNotReady
                           : sequencer_.playing() ? kMciModePlay
                                                  : kMciModeStop;
            return kMciOk;
        case kMciInfo:
            if (flags & kMciInfoFile) {
                params.text = element_;
                return kMciOk;
            }
            if (flags & kMciInfoProduct) {
                params.text = "FluidSynth MIDI sequencer";
                return kMciOk;
            }
            return kMciErrUnsupportedFunction;
        default:
            return kMciErrUnrecognizedCommand;
    }
}

void CMciDevice::PlayEnded(uint64_t play) {
    ended_play_.store(play);
    // Reads the id at the time of the end, which is 0 once the device has been closed.
    if (notify_) notify_->OnMciNotify(device_id_.load(), kMciNotifySuccessful);
}

MciError CMciDevice::Open(const std::string& type, bool shareable) {
    MciParams params;
    params.device_type = type;
    return SendCommand(kMciOpen, kMciOpenType | kMciWait | (shareable ? kMciOpenShareable : 0), params);
}

MciError CMciDevice::OpenByTypeId(uint32_t type_id, bool shareable) {
    MciParams params;
    params.device_type_id = type_id;
    return SendCommand(
        kMciOpen, kMciOpenType | kMciOpenTypeId | kMciWait | (shareable ? kMciOpenShareable : 0), params);
}

MciError CMciDevice::Close() {
    MciParams params;
    return SendCommand(kMciClose, 0, params);
}

uint64_t CMciDevice::GetStatus(uint32_t item) {
    MciParams params;
    params.item = item;
    return SendCommand(kMciStatus, kMciStatusItem, params) == kMciOk ? params.value : 0;
}

MciError CMciDevice::GetInfo(uint32_t flags, std::string& text) {
    MciParams params;
    const MciError error = SendCommand(kMciInfo, flags, params);
    text = params.text;
    return error;
}

CMidiFileDevice::~CMidiFileDevice() {
    // Stop and Close each take the mutex themselves, so the destructor holds no lock around them.
    Stop();
    Close();
    DeleteFile();
}

MciError CMidiFileDevice::Open(const std::string& path, bool shareable) {
    std::lock_guard lock(mutex_);
    return OpenLocked(path, shareable);
}

MciError CMidiFileDevice::OpenLocked(const std::string& path, bool shareable) {
    MciParams params;
    params.device_type_id = kMciDevtypeSequencer;
    params.element = path;
    const MciError error = SendLocked(
        kMciOpen,
        kMciOpenElement | kMciOpenType | kMciOpenTypeId | kMciWait | (shareable ? kMciOpenShareable : 0),
        params);
    // A failed open leaves no device behind, so that nothing plays an earlier file.
    if (error != kMciOk) device_id_ = 0;
    return error;
}

MciError CMidiFileDevice::Close() {
    std::lock_guard lock(mutex_);
    // Sent directly: closing what was never opened is no error worth keeping.
    if (device_id_ == 0) return kMciOk;
    MciParams params;
    return Execute(kMciClose, 0, params);
}

MciError CMidiFileDevice::Play() {
    std::lock_guard lock(mutex_);
    return PlayLocked();
}

MciError CMidiFileDevice::PlayLocked() {
    MciParams params;
    // With a window the loop is the window's: it hears of every end and plays the song again.
    params.value = loop != 0 && notify_ == nullptr;
    return SendLocked(kMciPlay, kMciNotify, params);
}

bool CMidiFileDevice::PlayAgain(uint32_t device_id) {
    std::lock_guard lock(mutex_);
    // Refuses an id of 0, another device's id, or any open, close, play or stop since that play
    // ended.
    if (device_id == 0 || device_id != device_id_ || ended_play_.load() != commands_) return false;
    const std::string song = element_;  // the close forgets it
    MciParams params;
    Execute(kMciClose, 0, params);
    // Close, open and play each raise the command count, so the new play has a number of its own.
    return OpenLocked(song, false) == kMciOk && PlayLocked() == kMciOk;
}

MciError CMidiFileDevice::Stop() {
    MciParams params;
    return SendCommand(kMciStop, 0, params);
}

void CMidiFileDevice::DeleteFile() {
    if (file_path.empty()) return;
    ::unlink(file_path.c_str());
    file_path.clear();
}

void CMidiFileDevice::PlayEnded(uint64_t play) {
    // With a window, the window decides: the song may be looping.
    if (!notify_) finished_.Set();
    CMciDevice::PlayEnded(play);
}

void AnswerMciNotify(CMidiFileDevice* midi, uint32_t device_id, uint32_t code,
                     ManualResetEvent& media_event) {
    // A notice with no player device, an id of 0 or another device's id belongs to other media, so
    // only the media event is set.
    if (!midi || device_id == 0 || device_id != midi->GetDeviceId()) {
        media_event.Set();
        return;
    }
    if (code != kMciNotifySuccessful) return;
    // The loop flag is read when the notice arrives, so clearing it during a play makes its end
    // set the finished event.
    if (midi->loop != 0) {
        midi->PlayAgain(device_id);
        return;
    }
    midi->finished_event().Set();
}

}  // namespace skenvara

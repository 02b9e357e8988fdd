#pragma once
// The machine calibration that every screen saver of the user shares: the count that the player's
// calibration reaches in one second, stored with the signature of the machine it was measured on. A
// first start measures it on a thread of its own once the saver shows its first frame, so that neither
// that frame nor a key waits for the second it takes; a saver that ends meanwhile stores nothing.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/sync/event.h"
#include "platform/sync/thread.h"
#include "runtime/app/qt_profile_store.h"

namespace skenvara {

class MachineCalibration {
public:
    static constexpr int kMeasureMs = 1000;

    // The record in the settings file at `path`.
    explicit MachineCalibration(const QString& path);
    // Stops a measurement under way.
    ~MachineCalibration();
    MachineCalibration(const MachineCalibration&) = delete;
    MachineCalibration& operator=(const MachineCalibration&) = delete;

    // The stored count when the record holds one for the machine of `signature`; nothing when it is due.
    std::optional<uint32_t> Stored(const std::string& signature) const;
    // Measures on a thread of its own and stores the count with `signature`. Once.
    void Measure(const std::string& signature);
    // Ends a measurement under way without storing it, and waits for its thread.
    void Stop();
    // Waits up to `timeout_ms` for a measurement to be stored; false when none was.
    bool WaitStored(int64_t timeout_ms) const { return stored_.Wait(timeout_ms); }

private:
    QtProfileStore store_;
    ManualResetEvent stop_;
    ManualResetEvent stored_;
    Thread thread_;
};

}  // namespace skenvara

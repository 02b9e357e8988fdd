/*
 * Keeps the shared calibration record in a settings store: Stored reads it, Measure fills it from
 * a counter on a worker thread, and Stop wakes that thread's wait and joins it.
 */
#include "runtime/app/machine_calibration.h"

#include <algorithm>
#include <cstdint>

#include "engine/player/scene_thread.h"
#include "runtime/profile_keys.h"

namespace skenvara {

MachineCalibration::MachineCalibration(const QString& path) : store_(path) {}

MachineCalibration::~MachineCalibration() {
    Stop();
}

// A count of 0 means no record; a count stored for another signature is due too.
std::optional<uint32_t> MachineCalibration::Stored(const std::string& signature) const {
    const auto count = static_cast<uint32_t>(store_.Get(profile::kTimes));
    if (count == 0 || store_.Get(profile::kSysInfo) != signature) return std::nullopt;
    return count;
}

void MachineCalibration::Measure(const std::string& signature) {
    // A started thread means Measure already ran, so a second call does nothing.
    if (thread_.joinable()) return;
    thread_.Start([this, signature] {
        uint32_t count = 0;
        {
            CSceneThread counter(&count);
            if (!counter.Start()) return;
            // The second counts from the first step: on a busy machine the thread may start late.
            if (!counter.WaitCounting(5000) || stop_.Wait(kMeasureMs)) return;
        }
        if (count == 0) return;
        // The count is clamped to INT32_MAX for the int store, and stored_ is set only when both
        // writes succeed.
        if (store_.Set(profile::kSysInfo, signature) &&
            store_.Set(profile::kTimes, static_cast<int>(std::min<uint32_t>(count, INT32_MAX))))
            stored_.Set();
    });
}

void MachineCalibration::Stop() {
    // Set before Join so that the thread's one-second wait returns true at once and it leaves
    // without storing.
    stop_.Set();
    if (thread_.joinable()) thread_.Join();
}

}  // namespace skenvara

#include "runtime/app/machine_calibration.h"

#include <algorithm>
#include <cstdint>

#include "engine/player/scene_thread.h"

namespace skenvara {

namespace {

// The record's values stand outside any section, as every earlier version stored them.
constexpr char kMachine[] = "";

}  // namespace

MachineCalibration::MachineCalibration(const QString& path) : store_(path) {}

MachineCalibration::~MachineCalibration() {
    Stop();
}

std::optional<uint32_t> MachineCalibration::Stored(const std::string& signature) const {
    const auto count = static_cast<uint32_t>(store_.GetInt(kMachine, "Times", 0));
    if (count == 0 || store_.GetString(kMachine, "SysInfo", "") != signature) return std::nullopt;
    return count;
}

void MachineCalibration::Measure(const std::string& signature) {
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
        if (store_.WriteString(kMachine, "SysInfo", signature) &&
            store_.WriteInt(kMachine, "Times", static_cast<int>(std::min<uint32_t>(count, INT32_MAX))))
            stored_.Set();
    });
}

void MachineCalibration::Stop() {
    stop_.Set();
    if (thread_.joinable()) thread_.Join();
}

}  // namespace skenvara

#include "builder/app/calibration_record.h"

#include <QString>
#include <algorithm>
#include <cstdint>

#include "builder/profile/builder_settings.h"
#include "engine/player/scene_thread.h"

namespace skenvara {

uint32_t LoadOrMeasureCalibration(BuilderSettings& settings, const std::string& signature, int measure_ms) {
    const QString stored = settings.Get(setting::kSysInfo);
    const int times = settings.Get(setting::kTimes);
    if (times > 0 && stored.toStdString() == signature) return static_cast<uint32_t>(times);
    const uint32_t count = MeasureCalibrationCount(measure_ms);
    settings.Set(setting::kSysInfo, QString::fromStdString(signature));
    // The store keeps an int: a count beyond it is held at its largest value.
    settings.Set(setting::kTimes, static_cast<int>(std::min<uint32_t>(count, INT32_MAX)));
    return count;
}

}  // namespace skenvara

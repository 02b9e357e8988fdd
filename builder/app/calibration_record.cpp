#include "builder/app/calibration_record.h"

#include <QString>
#include <algorithm>
#include <cstdint>

#include "builder/profile/builder_profile.h"
#include "engine/player/scene_thread.h"

namespace skenvara {

uint32_t LoadOrMeasureCalibration(const std::string& signature, int measure_ms) {
    const QString settings = QStringLiteral("Settings");
    const QString stored = GetProfileString(settings, QStringLiteral("SysInfo"));
    const int times = GetProfileInt(settings, QStringLiteral("Times"), 0);
    if (times > 0 && stored.toStdString() == signature) return static_cast<uint32_t>(times);
    const uint32_t count = MeasureCalibrationCount(measure_ms);
    WriteProfileString(settings, QStringLiteral("SysInfo"), QString::fromStdString(signature));
    // The store keeps an int: a count beyond it is held at its largest value.
    WriteProfileInt(settings, QStringLiteral("Times"),
                    static_cast<int>(std::min<uint32_t>(count, INT32_MAX)));
    return count;
}

}  // namespace skenvara

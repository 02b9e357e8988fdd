#pragma once
// The builder's calibration record (section "Settings": "SysInfo", the machine's signature, and "Times",
// the player's count in one second), read at start-up.
#include <cstdint>
#include <string>

namespace skenvara {

class BuilderSettings;

// When the count stored in `settings` is 0 or the signature differs, the player's calibration runs for
// `measure_ms` and both values are written; otherwise the stored count is returned.
uint32_t LoadOrMeasureCalibration(BuilderSettings& settings, const std::string& signature,
                                  int measure_ms = 1000);

}  // namespace skenvara

#pragma once
// What the engine asks of the machine it runs on: screen sizes, clocks and the calibration count. Each
// program holds an environment that asks the window system and hands it to its players; tests give fixed
// values, so that random positions and pacing are reproducible headlessly.
#include <cstdint>

namespace skenvara {

struct Size {
    int cx = 0;
    int cy = 0;
    bool operator==(const Size&) const = default;
};

// Which program plays a scene. A few rules differ (seeding of random picks, the Wait slice, the desktop
// pictures, the end of a play); the program says which in its player's settings.
enum class EngineFlavour { Builder, Runtime };

class EngineEnvironment {
public:
    virtual ~EngineEnvironment() = default;
    // The primary screen's size (the system metrics).
    virtual Size ScreenSize() const = 0;
    // The drawing surface's resolution (the screen device's capabilities).
    virtual Size DisplayResolution() const = 0;
    // Milliseconds since an arbitrary start, wrapping at 2^32.
    virtual uint32_t TickCount() const = 0;
    // The milliseconds part of the current wall-clock time (0..999).
    virtual int SystemMilliseconds() const = 0;
    // Seconds since the epoch.
    virtual int64_t Time() const = 0;
    // The machine calibration count ("Times"): loop iterations counted in one second.
    virtual uint32_t CalibrationTimes() const = 0;
};

// The clocks of this machine, with a screen size and calibration count that the program sets.
class SystemEnvironment : public EngineEnvironment {
public:
    Size ScreenSize() const override { return screen_; }
    Size DisplayResolution() const override { return display_; }
    uint32_t TickCount() const override;
    int SystemMilliseconds() const override;
    int64_t Time() const override;
    uint32_t CalibrationTimes() const override { return times_; }

    void SetScreenSize(Size screen, Size display) {
        screen_ = screen;
        display_ = display;
    }
    void SetCalibrationTimes(uint32_t times) { times_ = times; }

private:
    Size screen_{1024, 768};
    Size display_{1024, 768};
    uint32_t times_ = 0;
};

// The environment of the engine services in force (a program installs its own at start-up, before any
// thread plays), or the built-in system environment. Only for what has no player or painter to ask: see
// engine_services.h for those places.
EngineEnvironment& Env();
SystemEnvironment& DefaultSystemEnvironment();

}  // namespace skenvara

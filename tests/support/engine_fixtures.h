#pragma once
// Fixed clocks and screen, and a notifier that records messages, for the tests of every area that plays
// or checks scenes.
#include <string>
#include <vector>

#include "engine/base/engine_services.h"
#include "engine/base/environment.h"
#include "engine/base/notifier.h"

namespace skenvara::test {

class FixedEnvironment : public EngineEnvironment {
public:
    Size screen{800, 600};
    Size display{800, 600};
    uint32_t tick = 123456;
    int millis = 789;
    int64_t time = 1700000000;
    uint32_t times = 5000000;

    Size ScreenSize() const override { return screen; }
    Size DisplayResolution() const override { return display; }
    uint32_t TickCount() const override { return tick; }
    int SystemMilliseconds() const override { return millis; }
    int64_t Time() const override { return time; }
    uint32_t CalibrationTimes() const override { return times; }
};

// Installs itself for the life of the object.
class ScopedEnvironment : public FixedEnvironment {
private:
    ScopedEngineServices installed_{EngineServicesInForce().With(this)};
};

class RecordingNotifier : public Notifier {
public:
    int MessageBox(std::string_view text, MessageIcon icon, MessageButtons) override {
        messages.emplace_back(text);
        icons.push_back(icon);
        return IDOK;
    }
    std::vector<std::string> messages;
    std::vector<MessageIcon> icons;

private:
    ScopedEngineServices installed_{EngineServicesInForce().With(this)};
};

}  // namespace skenvara::test

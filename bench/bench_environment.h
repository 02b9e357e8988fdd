#pragma once
// The clocks of this machine with a 1920 x 1080 screen, installed for the life of the object.
#include "engine/player/environment.h"

namespace skenvara {

class BenchEnvironment : public SystemEnvironment {
public:
    BenchEnvironment() {
        SetScreenSize({1920, 1080}, {1920, 1080});
        SetEnvironment(this);
    }
    ~BenchEnvironment() override { SetEnvironment(nullptr); }
};

}  // namespace skenvara

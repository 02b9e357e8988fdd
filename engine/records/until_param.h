#pragma once
#include "engine/records/command_param.h"

namespace skenvara {

// The loop count of an Until command, and the repeat count of a Play.
class CUntilParam : public LabelledParam {
public:
    void CopyFrom(const CUntilParam& other);
    void Save(ArchiveWriter& ar) const override;
    void Load(ArchiveReader& ar) override;
    // Starts every play's loops afresh.
    bool Check() override;
    void Describe(std::string& out) const override;

    int32_t count = 1;
    int32_t running = 0;  // passes made so far; not stored
    int32_t infinite = 0;
};

// How a Play command plays its media: waiting or not, looping, where and how large.
class CPlayWaitParam : public CUntilParam {
public:
    void CopyFrom(const CPlayWaitParam& other);
    void Save(ArchiveWriter& ar) const override;
    // Reads the layouts of every archive version.
    void Load(ArchiveReader& ar) override;
    void Describe(std::string& out) const override;

    int32_t timed = 0;
    int32_t timed_milliseconds = 1000;
    int32_t wait = 1;
    int32_t loop = 0;
    int32_t fullscreen = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t x_mode = 5;  // 1 centred on the screen, 5 absolute
    int32_t y_mode = 5;
    int32_t width = 0;
    int32_t height = 0;
};

}  // namespace skenvara

#pragma once
#include "engine/records/command_param.h"
#include "engine/records/record_fields.h"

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

    // The stored members in archive order.
    static constexpr auto Fields() { return std::tuple{&CUntilParam::count, &CUntilParam::infinite}; }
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

    // The stored members after the loop count's, in archive order; older archives stop after the
    // first 2, 4 or 9 of them.
    static constexpr auto Fields() {
        using P = CPlayWaitParam;
        return std::tuple{&P::wait,
                          &P::loop,
                          &P::x,
                          &P::y,
                          &P::width,
                          &P::height,
                          &P::x_mode,
                          &P::y_mode,
                          &P::fullscreen,
                          &P::timed,
                          &P::timed_milliseconds};
    }
};

}  // namespace skenvara

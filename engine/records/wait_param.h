#pragma once
#include "engine/base/environment.h"
#include "engine/records/command_param.h"
#include "engine/records/record_fields.h"

namespace skenvara {

// How long a Wait command waits.
class CWaitParam : public LabelledParam {
public:
    static constexpr int kRandomRange = 3001;

    void CopyFrom(const CWaitParam& other);
    void Save(ArchiveWriter& ar) const override;
    void Load(ArchiveReader& ar) override;
    void Describe(std::string& out) const override;
    // Draws a new duration at least 150 ms away from the current one, seeded with `env`'s time.
    void PickRandomDuration(const EngineEnvironment& env);

    int32_t random = 0;
    int32_t milliseconds = 0;

    // The stored members in archive order.
    static constexpr auto Fields() { return std::tuple{&CWaitParam::milliseconds, &CWaitParam::random}; }
};

}  // namespace skenvara

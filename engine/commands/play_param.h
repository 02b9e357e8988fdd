#pragma once
#include "engine/records/until_param.h"

namespace skenvara {

class CCommand;

// The settings of a Play command: the Media it plays and how.
class CPlayParam : public LabelledParam {
public:
    // The target is neither copied nor stored here: the archive's dependents pass stores it.
    void CopyFrom(const CPlayParam& other);
    void Save(ArchiveWriter& ar) const override { wait.Save(ar); }
    void Load(ArchiveReader& ar) override { wait.Load(ar); }
    // The target must be a Media; the loop count starts afresh.
    bool Check() override;
    void Describe(std::string& out) const override;

    CCommand* target = nullptr;
    CPlayWaitParam wait;
};

// The settings of a Stop command: only its Media.
class CStopParam : public LabelledParam {
public:
    void CopyFrom(const CStopParam& other) { label.CopyFrom(other.label); }
    void Save(ArchiveWriter&) const override {}
    void Load(ArchiveReader&) override {}
    bool Check() override;
    void Describe(std::string& out) const override;

    CCommand* target = nullptr;
};

}  // namespace skenvara

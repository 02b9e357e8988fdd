#pragma once
#include "engine/records/display_param.h"
#include "engine/records/item_colour.h"

namespace skenvara {

class CCommand;

// The settings of Show, Move and Hide: the Image/Text they act on, where and how, and in what colour.
class CImageRefParam : public LabelledParam {
public:
    // The target is neither copied nor stored here: the archive's dependents pass stores it.
    void CopyFrom(const CImageRefParam& other);
    void Save(ArchiveWriter& ar) const override;
    void Load(ArchiveReader& ar) override;
    // The target must be an Image/Text.
    bool Check() override;
    void Describe(std::string& out) const override;

    CCommand* target = nullptr;
    CDisplayParam display;
    CItemColour colour;
};

}  // namespace skenvara

#pragma once
#include "engine/base/environment.h"
#include "engine/records/command_param.h"
#include "engine/records/record_fields.h"
#include "platform/canvas/raster_op.h"

namespace skenvara {

// Colour and mixing of Cls, Line, Image/Text and the referring commands.
class CItemColour : public LabelledParam {
public:
    CItemColour();
    void CopyFrom(const CItemColour& other);
    void Save(ArchiveWriter& ar) const override;
    void Load(ArchiveReader& ar) override;
    void Describe(std::string& out) const override;
    // "Random" or "RGB(r, g, b)" alone.
    void DescribeColour(std::string& out) const;

    // Draws a new colour when the random flag is set, seeded from `env`'s clocks as the program that plays
    // (`flavour`) seeds it.
    void PickRandomColour(const EngineEnvironment& env, EngineFlavour flavour);
    // SRCCOPY for no mixing, SRCPAINT for OR, SRCAND for anything else.
    RasterOp GetRasterOp() const;

    ColorRef colour = 0;
    ColorRef second_colour = 0xFFFFFF;
    int32_t mixing = 0;      // 0 none, 1 OR, other AND
    int32_t random = 0;      // flag
    int32_t background = 1;  // 1: drawn on the window's background colour
    int32_t seed;            // not stored

    // The stored members in archive order.
    static constexpr auto Fields() {
        using P = CItemColour;
        return std::tuple{&P::colour, &P::mixing, &P::random, &P::background};
    }
};

}  // namespace skenvara

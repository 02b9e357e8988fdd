/*
 * Holds a drawing command's colour, mixing mode and flags, and turns them into text, a raster op
 * or a new random colour. Copying, saving and loading all walk Fields(), so only colour, mixing,
 * random and background reach the archive. second_colour is copied by hand and never stored, and
 * seed is neither copied nor stored. PickRandomColour advances seed on every call, so successive
 * draws from one item start from different seeds.
 */
#include "engine/records/item_colour.h"

#include <cstdio>

#include "engine/base/environment.h"
#include "engine/base/random_generator.h"

namespace skenvara {

CItemColour::CItemColour() : seed(TimeSeededRandom()) {}

void CItemColour::CopyFrom(const CItemColour& other) {
    label.CopyFrom(other.label);
    CopyFields(*this, other, Fields());
    second_colour = other.second_colour;
}

void CItemColour::Save(ArchiveWriter& ar) const {
    SaveFields(ar, *this, Fields());
}

void CItemColour::Load(ArchiveReader& ar) {
    LoadFields(ar, *this, Fields());
}

void CItemColour::DescribeColour(std::string& out) const {
    if (random) {
        out += "Random";
        return;
    }
    char buf[48];
    std::snprintf(buf, sizeof buf, "RGB(%d, %d, %d)", GetRValue(colour), GetGValue(colour),
                  GetBValue(colour));
    out += buf;
}

void CItemColour::Describe(std::string& out) const {
    out += "Colour: ";
    DescribeColour(out);
    out += ", Mixing: ";
    out += mixing == 0 ? "No Mixing" : mixing == 1 ? "OR" : "AND";
    out += ", Background: ";
    out += background == 1 ? "Yes" : "No";
}

void CItemColour::PickRandomColour(const EngineEnvironment& env, EngineFlavour flavour) {
    if (!random) return;
    // Adds 100 in unsigned arithmetic, so a seed near the top of the int range wraps round instead
    // of overflowing a signed int.
    seed = static_cast<int32_t>(static_cast<uint32_t>(seed) + 100u);
    CrtRand crt(static_cast<uint32_t>(seed));
    const int r = crt.Next();
    int gen_seed;
    unsigned high;
    if (flavour == EngineFlavour::Runtime) {
        gen_seed = RuntimeRandomSeed(env.TickCount(), env.SystemMilliseconds(), env.CalibrationTimes(), r,
                                     crt.Next(), env.TickCount());
        high = 500;
    } else {
        gen_seed = BuilderRandomSeed(env.TickCount(), env.SystemMilliseconds(), env.CalibrationTimes(), r);
        high = 5000;
    }
    CRandomGenerator gen(gen_seed);
    gen.SetRange(0, high);
    // The range only matters up to the mask: a draw of 300 keeps 300 & 0xFF = 44, so each channel
    // ends in 0..255 whichever of the two ranges was set.
    const int red = gen.Next() & 0xFF;
    const int green = gen.Next() & 0xFF;
    const int blue = gen.Next() & 0xFF;
    colour = MakeRgb(red, green, blue);
}

RasterOp CItemColour::GetRasterOp() const {
    if (mixing == 0) return kSrcCopy;
    if (mixing == 1) return kSrcPaint;
    return kSrcAnd;
}

}  // namespace skenvara

#pragma once
// The settings objects that commands carry, and the label that every command and settings object holds.
#include <string>

#include "platform/archive.h"
#include "platform/canvas/colour.h"

namespace skenvara {

constexpr int GetRValue(ColorRef c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int GetGValue(ColorRef c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int GetBValue(ColorRef c) {
    return static_cast<int>((c >> 16) & 0xFF);
}
constexpr ColorRef MakeRgb(int r, int g, int b) {
    return static_cast<ColorRef>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

class CCommandParam {
public:
    virtual ~CCommandParam() = default;
    virtual void Save(ArchiveWriter& ar) const = 0;
    virtual void Load(ArchiveReader& ar) = 0;
    virtual bool Check() { return true; }
    virtual void Describe(std::string& out) const = 0;
};

// The name a user may give a command. Stored scrambled; described as " (label)" and then " [".
class CCommandLabel : public CCommandParam {
public:
    void CopyFrom(const CCommandLabel& other) { text = other.text; }
    void Save(ArchiveWriter& ar) const override { ar.WriteScrambledString(text); }
    void Load(ArchiveReader& ar) override { text = ar.ReadScrambledString(); }
    void Describe(std::string& out) const override;

    std::string text;
};

// Settings objects carry a label of their own, so that a dialog edits it together with the settings.
class LabelledParam : public CCommandParam {
public:
    CCommandLabel label;
};

// A seed from the current time for the settings objects that pick random values.
int TimeSeededRandom();

}  // namespace skenvara

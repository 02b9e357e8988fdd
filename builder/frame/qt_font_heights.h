#pragma once
// The line heights of the options' fonts, measured with Qt for the engine's options.
#include "engine/scene/builder_options.h"

namespace skenvara {

// Measures the options' fonts for the line heights.
class QtFontHeights : public FontHeightMeasurer {
public:
    int TextHeight(const LogFont& font) override;
};

}  // namespace skenvara

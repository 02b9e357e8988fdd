#pragma once
// The preview's scrolling name without a window: the name drawn once into a bitmap, one UTF-8 character a
// line reading downwards, and the 1-pixel steps that move it up from the bottom and start it again there.
#include <string_view>

#include "platform/canvas/surface.h"

namespace skenvara {

// The painted width of the logo at the preview's left.
constexpr int kPreviewLogoWidth = 97;
constexpr int kPreviewLogoHeight = 112;
// The name's colour: red 220, green 255, blue 255.
constexpr Pixel kPreviewNameColour = MakePixel(220, 255, 255);

// Bold 11-pixel Arial, not antialiased, on black: twice the widest character wide, a line per character
// plus one black row (the step), so that each step's copy also covers the row it leaves.
Surface RenderPreviewName(std::string_view name);

class NameScroll {
public:
    // The name starts at the client's bottom, centred in the area right of the logo.
    NameScroll(int client_width, int client_height, int bitmap_width, int bitmap_height);
    int x() const { return x_; }
    int y() const { return y_; }
    // One step up; once the whole bitmap has left the top it starts again at the bottom.
    void Step();
    // The client changed size: centred again, and the name restarts when it lies below the new bottom.
    void Resize(int client_width, int client_height);

private:
    int client_height_;
    int bitmap_width_;
    int bitmap_height_;
    int x_ = 0;
    int y_;
};

}  // namespace skenvara

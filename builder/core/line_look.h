#pragma once
// How a scene-list line looks while a drag is over the list or not: its background, text colour and icon,
// and whether soft dragging shifts its text. Decided here, drawn by the list's delegate.
namespace skenvara {

enum class LineBackground { Window, Highlight };
enum class LineText { Kind, HighlightText, DragColour };

struct LineLook {
    LineBackground background = LineBackground::Window;
    LineText text = LineText::Kind;
    bool selected_icon = false;
    bool shifted = false;  // drawn one pixel right and down
    bool operator==(const LineLook&) const = default;
};

struct LineDragState {
    bool over = false;            // a drag is over the list
    bool from_this_list = false;  // and it started here
    int target_line = -1;         // the drop-target line (the line under the cursor)
};

// `entered_selected`: the line was selected when the drag entered (a dragged line, for a drag from here).
LineLook GetLineLook(bool selected, bool entered_selected, int line, const LineDragState& drag,
                     bool drag_colour_flag, bool soft_dragging);

}  // namespace skenvara

/*
 * Chooses how a list line is painted, from its selection and the state of a drag over the list:
 * its background, text colour, selected icon and shift.
 */
#include "builder/core/line_look.h"

namespace skenvara {

LineLook GetLineLook(bool selected, bool entered_selected, int line, const LineDragState& drag,
                     bool drag_colour_flag, bool soft_dragging) {
    LineLook look;
    if (!selected) return look;
    // With no drag over the list, a selected line gets the plain highlight.
    if (!drag.over) return {LineBackground::Highlight, LineText::HighlightText, true, false};
    const bool under_cursor = line == drag.target_line;
    if (entered_selected) {
        look.background = LineBackground::Highlight;
        // Only the line under the cursor takes the drag colour, and only during a drag from
        // another list with drag_colour_flag set and no soft drag.
        look.text = !drag.from_this_list && under_cursor && drag_colour_flag && !soft_dragging
                        ? LineText::DragColour
                        : LineText::HighlightText;
        look.selected_icon = !drag.from_this_list;
    } else {
        look.background = soft_dragging ? LineBackground::Window : LineBackground::Highlight;
        // A line away from the cursor during a drag from another list keeps the highlight text.
        if (!drag.from_this_list && !under_cursor)
            look.text = LineText::HighlightText;
        else
            look.text = soft_dragging      ? LineText::Kind
                        : drag_colour_flag ? LineText::DragColour
                                           : LineText::HighlightText;
    }
    // Only a soft drag shifts a line, and only the one under the cursor, in either branch.
    look.shifted = soft_dragging && under_cursor;
    return look;
}

}  // namespace skenvara

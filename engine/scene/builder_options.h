#pragma once
// The editor's preferences: indentation, drag behaviour, the Wait command's timing in the preview, fonts
// and colours of the scene list, the preview's behaviour and the splash window. Kept in the options file.
#include <string>

#include "engine/model/command.h"
#include "engine/records/record_fields.h"
#include "platform/log_font.h"

namespace skenvara {

// Measures the height of the text "W" in a font (the scene list's line height).
class FontHeightMeasurer {
public:
    virtual ~FontHeightMeasurer() = default;
    virtual int TextHeight(const LogFont& font) = 0;
};

class CBuilderOptions {
public:
    static constexpr size_t kRecordSize = 240;

    CBuilderOptions() { Reset(); }
    // Every stored value to its default.
    void Reset();
    // Every stored value; the caller then rebuilds the fonts.
    void CopyFrom(const CBuilderOptions& other);

    void Save(ArchiveWriter& ar) const;
    void Load(ArchiveReader& ar);

    // Measures the line height of each of the three fonts; without a measurer (no screen) the heights
    // follow the fonts' own heights.
    void CreateFonts(FontHeightMeasurer* measurer);

    // The font, line height or colour of a command's line: disabled wins over comment, comment over
    // normal.
    const LogFont& GetRowFont(const CCommand& command) const;
    int GetRowLineHeight(const CCommand& command) const;
    ColorRef GetRowColour(const CCommand& command) const;

    // The slice the preview's Wait sleeps in: at least 1 ms, whatever the file said.
    int WaitSliceMs() const;

    int32_t tab_size;
    int32_t scroll_time;
    int32_t beep_interval;
    int32_t wait_slice;
    int32_t drag_colour_flag;
    int32_t soft_dragging;
    int32_t clipboard_on_exit;
    int32_t save_before_preview;
    int32_t preview_auto_start;
    int32_t show_preview_toolbar;
    int32_t splash;
    LogFont normal_font, comment_font, disabled_font;
    ColorRef normal_colour, comment_colour, disabled_colour, drag_colour;
    // Not stored: measured by CreateFonts.
    int normal_line_height = 0, comment_line_height = 0, disabled_line_height = 0;

    // The stored members in archive order.
    static constexpr auto Fields() {
        using O = CBuilderOptions;
        return std::tuple{&O::tab_size,           &O::scroll_time,          &O::beep_interval,
                          &O::wait_slice,         &O::normal_font,          &O::comment_font,
                          &O::disabled_font,      &O::normal_colour,        &O::comment_colour,
                          &O::disabled_colour,    &O::drag_colour,          &O::drag_colour_flag,
                          &O::soft_dragging,      &O::clipboard_on_exit,    &O::save_before_preview,
                          &O::preview_auto_start, &O::show_preview_toolbar, &O::splash};
    }
};

// Where the builder keeps its options file: "ytr.opt" in the program's folder under the user's config
// folder.
std::string DefaultOptionsPath();

// Reads (`load`) or writes the options file at `path`. A missing file leaves the options as they are.
// A short or damaged file resets them to the defaults, which are then written back at once. Saving
// writes a new file and renames it into place; false (with `error`) when that fails, the options in
// memory staying as they are. The fonts are rebuilt in every case.
bool LoadSaveOptions(CBuilderOptions& options, const std::string& path, bool load,
                     FontHeightMeasurer* measurer = nullptr, std::string* error = nullptr);

}  // namespace skenvara

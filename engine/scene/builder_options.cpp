/*
 * Gives the editor's options their defaults, moves them through the options file and picks the
 * font, line height and colour for each command row. The three line heights are not stored and
 * start at 0. LoadSaveOptions ends every call, loading or saving, by measuring them again through
 * CreateFonts, so the row getters return measured heights once it has run.
 */
#include "engine/scene/builder_options.h"

#include <sys/stat.h>
#include <algorithm>
#include <cstdlib>

#include "platform/file_io.h"
#include "platform/util/special_folders.h"

namespace skenvara {

void CBuilderOptions::Reset() {
    tab_size = 2;
    scroll_time = 10;
    beep_interval = 100;
    wait_slice = 100;
    drag_colour_flag = 1;
    soft_dragging = 1;
    clipboard_on_exit = 1;
    save_before_preview = 0;
    preview_auto_start = 1;
    show_preview_toolbar = 1;
    splash = 1;
    normal_font = comment_font = disabled_font = DefaultLogFont();
    normal_colour = 0;
    comment_colour = 0x8000;
    disabled_colour = 0xC0C0C0;
    drag_colour = 0x00FFFF;
}

void CBuilderOptions::CopyFrom(const CBuilderOptions& other) {
    CopyFields(*this, other, Fields());
}

void CBuilderOptions::Save(ArchiveWriter& ar) const {
    SaveFields(ar, *this, Fields());
}

void CBuilderOptions::Load(ArchiveReader& ar) {
    LoadFields(ar, *this, Fields());
}

void CBuilderOptions::CreateFonts(FontHeightMeasurer* measurer) {
    auto height = [&](const LogFont& f) {
        if (measurer) return measurer->TextHeight(f);
        // Without a measurer the absolute font height stands in, taken in 64 bits and capped at
        // 1000: a height of -13 gives 13, and one of 5000 gives 1000.
        return static_cast<int>(std::min<int64_t>(std::llabs(int64_t(f.height)), 1000));
    };
    normal_line_height = height(normal_font);
    comment_line_height = height(comment_font);
    disabled_line_height = height(disabled_font);
}

namespace {

// The one of three values that belongs to a command's row: disabled wins over comment, comment over normal.
template <class T>
const T& ForRow(const CCommand& command, const T& normal, const T& comment, const T& disabled) {
    if (command.IsDisabled()) return disabled;
    if (command.GetType() == kCmdComment) return comment;
    return normal;
}

}  // namespace

const LogFont& CBuilderOptions::GetRowFont(const CCommand& command) const {
    return ForRow(command, normal_font, comment_font, disabled_font);
}

int CBuilderOptions::GetRowLineHeight(const CCommand& command) const {
    return ForRow(command, normal_line_height, comment_line_height, disabled_line_height);
}

ColorRef CBuilderOptions::GetRowColour(const CCommand& command) const {
    return ForRow(command, normal_colour, comment_colour, disabled_colour);
}

int CBuilderOptions::WaitSliceMs() const {
    // A file value of 0 gives 1 ms and 100000 gives 60000 ms; wait_slice itself is left as it was
    // read.
    return std::clamp(wait_slice, 1, 60000);
}

std::string DefaultOptionsPath() {
    const std::string config = GetSpecialFolderPath(SpecialFolder::Config);
    // No config folder gives an empty path, which LoadSaveOptions reports instead of reading or
    // writing.
    if (config.empty()) return {};
    return config + "/skenvara/ytr.opt";
}

namespace {

bool WriteOptionsFile(const CBuilderOptions& options, const std::string& path, std::string* error) {
    const size_t slash = path.find_last_of('/');
    // Makes only the immediate parent folder and ignores the result, so a folder that already
    // exists is no obstacle; slash > 0 skips a file lying directly under the root.
    if (slash != std::string::npos && slash > 0) ::mkdir(path.substr(0, slash).c_str(), 0700);
    ArchiveWriter ar(CBuilderOptions::kRecordSize);
    options.Save(ar);
    return WriteFileAtomically(path, ar.bytes(), error);
}

}  // namespace

bool LoadSaveOptions(CBuilderOptions& options, const std::string& path, bool load,
                     FontHeightMeasurer* measurer, std::string* error) {
    bool result = true;
    if (path.empty()) {
        if (error) *error = "no folder for the options file";
        // With no path, loading reports success and saving reports failure; either way the stored
        // options are untouched and only the fonts are measured.
        result = load;
    } else if (load) {
        ByteBuffer bytes;
        std::string read_error;
        // A failed read, whatever its cause, is treated like a missing file: read_error is dropped
        // and the result stays true.
        if (ReadFileBytes(path, bytes, &read_error, 1 << 20)) {
            try {
                ArchiveReader ar(bytes);
                // Loading into a fresh object means a file that breaks off midway changes none of
                // the caller's options.
                CBuilderOptions loaded;
                loaded.Load(ar);
                options.CopyFrom(loaded);
            } catch (const ArchiveException& e) {
                // A short or damaged file gives way to the defaults, written back at once.
                options.Reset();
                if (error) *error = std::string("options file damaged: ") + e.what();
                // The write-back's own success is not checked; the call still returns false for
                // the damaged file.
                WriteOptionsFile(options, path, nullptr);
                result = false;
            }
        }
        // A file that cannot be opened leaves the options as they are.
    } else {
        result = WriteOptionsFile(options, path, error);
    }
    options.CreateFonts(measurer);
    return result;
}

}  // namespace skenvara

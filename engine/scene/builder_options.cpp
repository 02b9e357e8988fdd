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

void CBuilderOptions::CopyFrom(const CBuilderOptions& o) {
    tab_size = o.tab_size;
    scroll_time = o.scroll_time;
    beep_interval = o.beep_interval;
    wait_slice = o.wait_slice;
    drag_colour_flag = o.drag_colour_flag;
    soft_dragging = o.soft_dragging;
    clipboard_on_exit = o.clipboard_on_exit;
    save_before_preview = o.save_before_preview;
    preview_auto_start = o.preview_auto_start;
    show_preview_toolbar = o.show_preview_toolbar;
    splash = o.splash;
    normal_font = o.normal_font;
    comment_font = o.comment_font;
    disabled_font = o.disabled_font;
    normal_colour = o.normal_colour;
    comment_colour = o.comment_colour;
    disabled_colour = o.disabled_colour;
    drag_colour = o.drag_colour;
}

void CBuilderOptions::Save(ArchiveWriter& ar) const {
    for (int32_t v : {tab_size, scroll_time, beep_interval, wait_slice}) ar.WriteInt(v);
    ar.WriteLogFont(normal_font);
    ar.WriteLogFont(comment_font);
    ar.WriteLogFont(disabled_font);
    for (ColorRef c : {normal_colour, comment_colour, disabled_colour, drag_colour})
        ar.WriteInt(static_cast<int32_t>(c));
    for (int32_t v : {drag_colour_flag, soft_dragging, clipboard_on_exit, save_before_preview,
                      preview_auto_start, show_preview_toolbar, splash})
        ar.WriteInt(v);
}

void CBuilderOptions::Load(ArchiveReader& ar) {
    for (int32_t* v : {&tab_size, &scroll_time, &beep_interval, &wait_slice}) *v = ar.ReadInt();
    normal_font = ar.ReadLogFont();
    comment_font = ar.ReadLogFont();
    disabled_font = ar.ReadLogFont();
    for (ColorRef* c : {&normal_colour, &comment_colour, &disabled_colour, &drag_colour})
        *c = static_cast<ColorRef>(ar.ReadInt());
    for (int32_t* v : {&drag_colour_flag, &soft_dragging, &clipboard_on_exit, &save_before_preview,
                       &preview_auto_start, &show_preview_toolbar, &splash})
        *v = ar.ReadInt();
}

void CBuilderOptions::CreateFonts(FontHeightMeasurer* measurer) {
    auto height = [&](const LogFont& f) {
        if (measurer) return measurer->TextHeight(f);
        return static_cast<int>(std::min<int64_t>(std::llabs(int64_t(f.height)), 1000));
    };
    normal_line_height = height(normal_font);
    comment_line_height = height(comment_font);
    disabled_line_height = height(disabled_font);
}

CBuilderOptions::RowKind CBuilderOptions::KindOf(const CCommand& command) {
    if (command.IsDisabled()) return RowKind::Disabled;
    if (command.GetType() == kCmdComment) return RowKind::Comment;
    return RowKind::Normal;
}

const LogFont& CBuilderOptions::GetRowFont(const CCommand& command) const {
    switch (KindOf(command)) {
        case RowKind::Disabled:
            return disabled_font;
        case RowKind::Comment:
            return comment_font;
        default:
            return normal_font;
    }
}

int CBuilderOptions::GetRowLineHeight(const CCommand& command) const {
    switch (KindOf(command)) {
        case RowKind::Disabled:
            return disabled_line_height;
        case RowKind::Comment:
            return comment_line_height;
        default:
            return normal_line_height;
    }
}

ColorRef CBuilderOptions::GetRowColour(const CCommand& command) const {
    switch (KindOf(command)) {
        case RowKind::Disabled:
            return disabled_colour;
        case RowKind::Comment:
            return comment_colour;
        default:
            return normal_colour;
    }
}

int CBuilderOptions::WaitSliceMs() const {
    return std::clamp(wait_slice, 1, 60000);
}

std::string DefaultOptionsPath() {
    const std::string config = GetSpecialFolderPath(SpecialFolder::Config);
    if (config.empty()) return {};
    return config + "/skenvara/ytr.opt";
}

namespace {

bool WriteOptionsFile(const CBuilderOptions& options, const std::string& path, std::string* error) {
    const size_t slash = path.find_last_of('/');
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
        result = load;
    } else if (load) {
        ByteBuffer bytes;
        std::string read_error;
        if (ReadFileBytes(path, bytes, &read_error, 1 << 20)) {
            try {
                ArchiveReader ar(bytes);
                CBuilderOptions loaded;
                loaded.Load(ar);
                options.CopyFrom(loaded);
            } catch (const ArchiveException& e) {
                // A short or damaged file gives way to the defaults, written back at once.
                options.Reset();
                if (error) *error = std::string("options file damaged: ") + e.what();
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

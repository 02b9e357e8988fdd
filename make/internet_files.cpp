/*
 * Builds the web form of a scene in one pass over its commands, dispatching each through a table
 * of writer functions indexed by command type. Each writer appends a record to the script page,
 * and may add a text-items line or write an object file. Image/Text and Media definitions are
 * remembered in order, so that later Show, Move, Hide, Play and Stop records can name them by
 * position. Object file names are made unique per run, ignoring case, against each other and the
 * three text files. The text-items, configuration and script files are written last; any failure
 * goes through Fail, which tells the user and empties the upload list.
 */
#include "make/internet_files.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include "engine/base/notifier.h"
#include "engine/commands/html_commands.h"
#include "engine/commands/image_text.h"
#include "engine/commands/media.h"
#include "engine/commands/object_commands.h"
#include "engine/commands/simple_commands.h"
#include "make/script_format.h"
#include "platform/file_io.h"
#include "platform/util/path_util.h"
#include "platform/util/text_util.h"

namespace skenvara {
namespace {

// Every record ends in CR LF; the literal format strings below also spell it as "\r\n", so the two
// must change together.
constexpr const char* kEol = "\r\n";

const char* OnOff(bool on) {
    return on ? "ON" : "OFF";
}
const char* RndAbs(bool random) {
    return random ? "RND" : "ABS";
}

// snprintf into a string; every format of the records fits the buffer with room to spare except the
// strings, which are appended by the callers.
// A C variadic function, so that the compiler checks every format against its arguments.
[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...) {
    // vsnprintf returns the length the full expansion would have had, which may exceed the buffer;
    // a negative result gives an empty string.
    char buf[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    // Truncated output keeps at most 511 characters, the last byte of buf holding the terminator;
    // e.g. a 600-character expansion yields its first 511.
    return std::string(buf, n < 0 ? 0 : std::min(static_cast<size_t>(n), sizeof buf - 1));
}

// Adds a slash only when one is missing, so "out/" and "out" both give "out/a.png"; an empty
// folder gives the bare name.
std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

const char* TextStyleToken(const LogFont& font) {
    // Weight above 400 counts as bold, and italic only when the field is exactly 1: weight 700
    // with italic 1 gives "BLI", weight 400 with italic 0 gives "REG".
    if (font.weight > 400) return font.italic == 1 ? "BLI" : "BLD";
    return font.italic == 1 ? "ITL" : "REG";
}

const char* DecorationToken(const LogFont& font) {
    if (font.underline && font.strike_out) return "SU";
    if (font.underline) return "UL";
    if (font.strike_out) return "SO";
    return "NO";
}

// Any other source value writes an empty token, leaving that field blank in the IMAGE record.
const char* SourceToken(int32_t source) {
    switch (source) {
        case kSourceNormal:
            return "NRM";
        case kSourceDesktop:
            return "DTP";
        case kSourceWallpaper:
            return "WLP";
        default:
            return "";
    }
}

// A null target counts as not Flash, so a record without a target is still written.
bool IsFlashMedia(const CCommand* command) {
    return command && command->GetType() == kCmdMedia &&
           static_cast<const CMedia*>(command)->kind == kMediaFlash;
}

// A name read from a project may carry a folder (from any system): only the last component counts.
std::string BaseNameOf(const std::string& name) {
    // Both separators are searched: "C:\pics\a.png" and "pics/a.png" both give "a.png"; a name
    // ending in a separator gives "".
    const size_t cut = name.find_last_of("/\\");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

}  // namespace

// Every free writer takes the version flag so all fit one signature in the dispatch table; most,
// like this one, ignore it.
void WriteWait(std::string& out, const CCommand& command, bool) {
    const auto& p = static_cast<const CWait&>(command).param;
    // A value of 1500 milliseconds becomes 1.5 seconds before FormatFixed2 renders it.
    const double seconds = static_cast<uint32_t>(p.milliseconds) * 0.001;
    out += "WAIT ";
    out += RndAbs(p.random);
    out += ", " + FormatFixed2(seconds, 6) + ";" + kEol;
}

void WriteCls(std::string& out, const CCommand& command, bool) {
    const auto& p = static_cast<const CCls&>(command).param;
    out += Format("CLS %s, %s;\r\n", RndAbs(p.random), FormatScriptColour(p.colour).c_str());
}

void WriteRepeat(std::string& out, const CCommand&, bool) {
    out += "REPEAT;\r\n";
}

void WriteUntil(std::string& out, const CCommand& command, bool) {
    const auto& p = static_cast<const CUntil&>(command).param;
    out += Format("UNTIL %s, %d;\r\n", p.infinite ? "INF" : "ABS", p.count);
}

void WriteLine(std::string& out, const CCommand& command, bool) {
    const auto& line = static_cast<const CLine&>(command);
    const CDisplayParam& d = line.display;
    // The %4d fields pad coordinates to four columns; wider values are written in full, not cut.
    out +=
        Format("LINE %1d, %1d, %s, %s, %s, %s, %4d, %4d, %4d, %4d, %s, %s;\r\n", line.width, line.pen_style,
               RndAbs(d.start_x_mode == kPosRandom), RndAbs(d.start_y_mode == kPosRandom),
               RndAbs(d.end_x_mode == kPosRandom), RndAbs(d.end_y_mode == kPosRandom), d.start_x, d.start_y,
               d.end_x, d.end_y, RndAbs(line.colour.random), FormatScriptColour(line.colour.colour).c_str());
}

void WriteUrl(std::string& out, const CCommand& command, bool) {
    const auto& url = static_cast<const CUrl&>(command);
    out += "URL " + EscapeScriptUrl(url.url);
    // The key mode is written as a plain integer, and the monitoring flag is inverted:
    // monitoring_off true writes OFF.
    out += Format(", %d, %s;\r\n", url.key_mode, url.monitoring_off ? "OFF" : "ON");
}

void WriteComment(std::string& out, const CCommand& command, bool) {
    out += "COMMENT " + EscapeScriptText(static_cast<const CComment&>(command).text, ScriptEscape::Field);
    out += ";";
    out += kEol;
}

void WriteShowHtml(std::string& out, const CCommand& command, bool) {
    const auto& html = static_cast<const CShowHtml&>(command);
    const CDisplayParam& d = html.display;
    // The second argument of PositionToken tells X from Y; the last ON/OFF says whether the name
    // is a local page rather than a URL.
    out += Format("SHOWHTML %s, %s, %4d, %4d, %4d, %4d, %s, %s, ", PositionToken(d.start_x_mode, true),
                  PositionToken(d.start_y_mode, false), d.start_x, d.start_y, d.end_x, d.end_y,
                  OnOff(html.fullscreen), OnOff(!html.is_url));
    // A URL gets URL escaping, while a local page name is escaped as a text field.
    out += html.is_url ? EscapeScriptUrl(html.name) : EscapeScriptText(html.name, ScriptEscape::Field);
    out += ", http://;\r\n";
}

void WriteHideHtml(std::string& out, const CCommand& command, bool) {
    out += Format("HIDEHTML %s;\r\n", OnOff(static_cast<const CHideHtml&>(command).restore_background));
}

void WriteTextItem(std::string& out, const CImageText& item, int number) {
    // The number is zero-padded like the quoted key the newer TEXT record writes, so item 7 gives
    // <TextItem="007"> to match "007".
    out += Format("<TextItem=\"%03d\">", number);
    out += EscapeScriptText(item.text, ScriptEscape::Text);
    out += "</TextItem>\r\n";
}

// Matches by pointer identity, not content. ImageText uses the vector's size as the definition
// number before pushing, so the index found equals the number written in the definition's record.
int InternetFilesMaker::FindObjectDef(const CCommand* item) const {
    for (size_t i = 0; i < object_defs_.size(); ++i)
        if (object_defs_[i] == item) return static_cast<int>(i);
    return -1;
}

int InternetFilesMaker::FindMediaDef(const CCommand* media) const {
    for (size_t i = 0; i < media_defs_.size(); ++i)
        if (media_defs_[i] == media) return static_cast<int>(i);
    return -1;
}

void InternetFilesMaker::WriteShow(std::string& out, const CCommand& command, bool) const {
    const auto& show = static_cast<const CShow&>(command);
    const CDisplayParam& d = show.param.display;
    // A target that is missing or was not defined earlier yields -1, which %03d renders as "-01".
    out += Format("SHOW %03d, %s, %s, %4d, %4d, %03d, %4d, %s, %s, %04d;\r\n",
                  FindObjectDef(show.GetTarget()), PositionToken(d.start_x_mode, true),
                  PositionToken(d.start_y_mode, false), d.start_x, d.start_y, d.effect, d.effect_speed,
                  OnOff(d.restore_after_hide), d.letter_by_letter ? "LBL" : "NRM", d.letter_speed);
}

void InternetFilesMaker::WriteMove(std::string& out, const CCommand& command, bool) const {
    const auto& move = static_cast<const CMove&>(command);
    const CDisplayParam& d = move.param.display;
    // move_speed is divided by 100 with integer division, so 250 is written as 2.
    out += Format("MOVE %03d, %s, %s, %s, %s, %4d, %4d, %4d, %4d, %1s, %03d, %2d, %s, %s;\r\n",
                  FindObjectDef(move.GetTarget()), PositionToken(d.start_x_mode, true),
                  PositionToken(d.start_y_mode, false), PositionToken(d.end_x_mode, true),
                  PositionToken(d.end_y_mode, false), d.start_x, d.start_y, d.end_x, d.end_y,
                  d.main_axis ? "X" : "Y", d.step_x, d.move_speed / 100, OnOff(d.keep_background),
                  OnOff(d.restore_after_hide));
}

void InternetFilesMaker::WriteHide(std::string& out, const CCommand& command, bool) const {
    out += Format("HIDE %03d;\r\n", FindObjectDef(command.GetTarget()));
}

void InternetFilesMaker::WritePlay(std::string& out, const CCommand& command, bool version_400) const {
    const auto& play = static_cast<const CPlay&>(command);
    const CPlayWaitParam& w = play.param.wait;
    const int target = FindMediaDef(play.GetTarget());
    // The older format stops after the repeat count; the newer one adds position, size, centring
    // and the timed length.
    if (version_400) {
        out += Format("PLAY %03d, %s, %s, %s, %d;\r\n", target, OnOff(w.loop), OnOff(w.wait),
                      w.infinite ? "INF" : "ABS", w.count);
        return;
    }
    // The last field is -1 when the play is not timed, rendered "-001" by %04d; a timed 3000 ms
    // gives "3000".
    out += Format("PLAY %03d, %s, %s, %s, %d, %4d, %4d, %s, %s, %s, %4d, %4d, %04d;\r\n", target,
                  OnOff(w.loop), OnOff(w.wait), w.infinite ? "INF" : "ABS", w.count, w.x, w.y,
                  OnOff(w.fullscreen), w.x_mode == 1 ? "CTR" : "ABS", w.y_mode == 1 ? "CTR" : "ABS", w.width,
                  w.height, w.timed ? w.timed_milliseconds : -1);
}

void InternetFilesMaker::WriteStop(std::string& out, const CCommand& command, bool) const {
    out += Format("STOP %03d;\r\n", FindMediaDef(command.GetTarget()));
}

std::string InternetFilesMaker::TextFileName() const {
    // Keeps the script page's title and extension and inserts "_text"; ConfigFileName does the
    // same with "_config".
    return GetFileTitlePart(script_name_) + "_text." + GetFileExtension(script_name_, false);
}

std::string InternetFilesMaker::ConfigFileName() const {
    return GetFileTitlePart(script_name_) + "_config." + GetFileExtension(script_name_, false);
}

std::string InternetFilesMaker::ConfigText(const InternetMakeSettings& settings) {
    // The configuration version is fixed at 500 whichever format the scene is written in.
    std::string out = "<ZORVConfig><!--\r\n<UpdateData Version=500>\r\n";
    out += Format("<Update TimeType=%d>%d</Update>\r\n", settings.interval_type, settings.interval_value);
    out += "<Redirect>" + EscapeScriptUrl(WithHttpScheme(settings.url)) + "</Redirect>\r\n";
    out += "</UpdateData>\r\n--></ZORVConfig>\r\n";
    return out;
}

bool InternetFilesMaker::Fail(const std::string& message, std::string* error) {
    // The user is told before the error is returned. Clearing upload_ means a failed run never
    // leaves a partial list, though files already written stay in the folder.
    ShowStopMessage(message);
    if (error) *error = message;
    upload_.clear();
    return false;
}

std::string InternetFilesMaker::UniqueName(std::string name) {
    // A name that is not a plain file name is replaced with "object" before numbering.
    if (!IsPlainFileName(name)) name = "object";
    std::string candidate = name;
    const std::string title = GetFileTitlePart(name);
    // dot_ext is whatever follows the title, e.g. ".png" for "a.png", and "" when there is no
    // extension.
    const std::string dot_ext = name.size() > title.size() ? name.substr(title.size()) : std::string();
    // Numbering starts at 2 and compares in lower case, so a second "A.PNG" after "a.png" becomes
    // "A_2.PNG". Each returned name is recorded so later calls avoid it.
    for (int n = 2; used_names_.count(ToLowerAscii(candidate)); ++n)
        candidate = title + "_" + std::to_string(n) + dot_ext;
    used_names_.insert(ToLowerAscii(candidate));
    return candidate;
}

std::string InternetFilesMaker::ObjectFileName(const std::string& own_name, int number,
                                               char no_extension_letter, bool has_own_url,
                                               const InternetMakeSettings& settings) {
    const std::string base = BaseNameOf(own_name);
    // Objects are renamed when the setting asks and the object has no URL of its own, or whenever
    // its base name is not plain. With screen saver file "Saver.scr", number 4 and "pic.jpg", the
    // name is "Saver004.jpg"; without an extension and letter 'i', it is "Saver004i".
    if ((settings.rename_output && !has_own_url) || !IsPlainFileName(base)) {
        std::string name = GetFileTitlePart(GetFileNamePart(settings.scr_file_name)) + Format("%03d", number);
        const std::string ext = GetFileExtension(base, false);
        if (ext.empty())
            name += no_extension_letter;
        else
            name += "." + ext;
        return UniqueName(name);
    }
    return UniqueName(base);
}

std::string InternetFilesMaker::ObjectReference(const std::string& own_url, const std::string& file_name,
                                                const InternetMakeSettings& settings) const {
    // An object's own URL wins; otherwise the file name is joined onto the base of the settings
    // URL, the folder the script page is uploaded to.
    if (!own_url.empty()) return EscapeScriptUrl(own_url);
    return EscapeScriptUrl(JoinUrl(BaseUrlFromUrl(WithHttpScheme(settings.url)), file_name));
}

bool InternetFilesMaker::WriteObjectFile(const std::string& name, std::span<const uint8_t> bytes,
                                         const InternetMakeSettings& settings, std::string* error) {
    const std::string path = Join(settings.local_folder, name);
    std::string why;
    // Only a written file is queued, and object files are written in command order, so the upload
    // list follows the scene.
    if (!WriteFileAtomically(path, bytes, &why))
        return Fail("Cannot create ZORV file, aborting!\n" + path + ": " + why, error);
    upload_.push_back(path);
    return true;
}

// The records' writers, one per command type, with what they reach inside the maker.
struct InternetFilesWriters {
    // The script page and text-items file of one run as they grow.
    struct Script {
        // Held by reference: a Script must not outlive the settings passed to
        // GenerateInternetFiles.
        const InternetMakeSettings& settings;
        std::string* error;
        // Used only to name local HTML pages whose own name cannot serve as a file name.
        size_t index;  // the command's position in the scene
        std::string page;
        std::string texts;
        bool v400() const { return settings.version_400; }
    };
    // Appends the command's record (and writes its object file); false after a failure, told.
    using Writer = bool (*)(InternetFilesMaker& maker, const CCommand& command, Script& script);

    // Adapts a free writer, which cannot fail, to the table's Writer signature.
    template <void (*Write)(std::string&, const CCommand&, bool)>
    static bool Record(InternetFilesMaker&, const CCommand& command, Script& script) {
        Write(script.page, command, script.v400());
        return true;
    }

    // Show, Move and Hide name their Image/Text's definition, Play and Stop their Media's.
    template <void (InternetFilesMaker::*Write)(std::string&, const CCommand&, bool) const>
    static bool Referring(InternetFilesMaker& maker, const CCommand& command, Script& script) {
        // The older format has no Flash: its Play and Stop go with it.
        if (script.v400() && IsFlashMedia(command.GetTarget())) return true;
        (maker.*Write)(script.page, command, script.v400());
        return true;
    }

    static bool ImageText(InternetFilesMaker& maker, const CCommand& command, Script& script) {
        const auto& item = static_cast<const CImageText&>(command);
        const InternetMakeSettings& settings = script.settings;
        const bool v400 = script.v400();
        std::string& page = script.page;
        // The next definition number is the current count, so the first is 000; the push at the
        // end keeps FindObjectDef in step with this number.
        const int number = static_cast<int>(maker.object_defs_.size());
        if (item.IsText()) {
            const LogFont& f = item.font;
            const std::string face = EscapeScriptText(f.FaceName(), ScriptEscape::Field);
            // The older format carries the text inline. The newer one writes the quoted number as
            // a key, refers to the text-items file (or the item's own URL), and puts the text in
            // that file.
            if (v400) {
                page += Format("TEXT %03d, ", number);
                page += EscapeScriptText(item.text, ScriptEscape::InlineText);
                page += ", " + face;
                page += Format(", %s, %02d, %s, %s, %s, %s, %03d;\r\n", TextStyleToken(f), f.height,
                               DecorationToken(f), FormatScriptColour(item.text_colour).c_str(),
                               item.opaque ? "OPQ" : "TRA",
                               FormatScriptColour(item.background_colour).c_str(), f.char_set);
            } else {
                page += Format("TEXT %03d, \"%03d\", ", number, number);
                page += face;
                page +=
                    Format(", %s, %02d, %s, %s, %s, %s, %03d, %03d, ", TextStyleToken(f), f.height,
                           DecorationToken(f), FormatScriptColour(item.text_colour).c_str(),
                           item.opaque ? "OPQ" : "TRA", FormatScriptColour(item.background_colour).c_str(),
                           f.char_set, item.justification);
                page += maker.ObjectReference(item.url, maker.TextFileName(), settings) + ";\r\n";
                WriteTextItem(script.texts, item, number);
            }
        } else {
            // The file is written before its record, so a failed write leaves no IMAGE record; the
            // size field is the image's byte count.
            const std::string name =
                maker.ObjectFileName(item.display_name, number, 'i', !item.url.empty(), settings);
            if (!maker.WriteObjectFile(name, item.image, settings, script.error)) return false;
            page += Format("IMAGE %03d, ", number);
            page += EscapeScriptText(name, ScriptEscape::Field);
            if (v400) {
                page += Format(", %d, %s, ", static_cast<int>(item.image.size()), SourceToken(item.source));
            } else {
                page += Format(", %d, %s, %03d, %03d, %s, %s, ", static_cast<int>(item.image.size()),
                               SourceToken(item.source), item.explicit_width, item.explicit_height,
                               OnOff(item.full_screen), OnOff(item.keep_aspect));
            }
            page += maker.ObjectReference(item.url, name, settings) + ";\r\n";
        }
        // Reached only on success; after a failure GenerateInternetFiles stops, so the gap in
        // numbering is never used.
        maker.object_defs_.push_back(&command);
        return true;
    }

    static bool Media(InternetFilesMaker& maker, const CCommand& command, Script& script) {
        const auto& media = static_cast<const CMedia&>(command);
        // Flash in the older format gets no definition number, no file and no record.
        if (script.v400() && media.kind == kMediaFlash) return true;
        const InternetMakeSettings& settings = script.settings;
        const int number = static_cast<int>(maker.media_defs_.size());
        const std::string name =
            maker.ObjectFileName(media.display_name, number, 'm', !media.url.empty(), settings);
        if (!maker.WriteObjectFile(name, media.data, settings, script.error)) return false;
        std::string& page = script.page;
        page += Format("MEDIA %03d, ", number);
        page += EscapeScriptText(name, ScriptEscape::Field);
        page += Format(", %d, ", static_cast<int>(media.data.size()));
        page += maker.ObjectReference(media.url, name, settings) + ";\r\n";
        maker.media_defs_.push_back(&command);
        return true;
    }

    static bool ShowHtml(InternetFilesMaker& maker, const CCommand& command, Script& script) {
        const auto& html = static_cast<const CShowHtml&>(command);
        if (html.is_url) {
            WriteShowHtml(script.page, command, script.v400());
            return true;
        }
        // The page is written under the name the record gives, so the name is settled first.
        const std::string base = BaseNameOf(html.name);
        const std::string name = maker.UniqueName(
            IsPlainFileName(base) ? base : Format("page%03d.html", static_cast<int>(script.index)));
        // A copy carries the settled name into the record without changing the scene.
        CShowHtml named;
        named.CopyFrom(html);
        named.name = name;
        WriteShowHtml(script.page, named, script.v400());
        // The record is appended before the write; if the write fails, the whole run fails and the
        // page is discarded.
        return maker.WriteObjectFile(name, html.data, script.settings, script.error);
    }
};

namespace {

using Writers = InternetFilesWriters;

// GenerateInternetFiles indexes this table directly by command type, so the rows must stay in the
// order of the type values.
constexpr struct {
    CommandType type;
    Writers::Writer write;
} kRecordWriters[] = {
    {kCmdImageText, &Writers::ImageText},
    {kCmdShow, &Writers::Referring<&InternetFilesMaker::WriteShow>},
    {kCmdMove, &Writers::Referring<&InternetFilesMaker::WriteMove>},
    {kCmdHide, &Writers::Referring<&InternetFilesMaker::WriteHide>},
    {kCmdWait, &Writers::Record<WriteWait>},
    {kCmdCls, &Writers::Record<WriteCls>},
    {kCmdRepeat, &Writers::Record<WriteRepeat>},
    {kCmdUntil, &Writers::Record<WriteUntil>},
    {kCmdLine, &Writers::Record<WriteLine>},
    {kCmdMedia, &Writers::Media},
    {kCmdPlay, &Writers::Referring<&InternetFilesMaker::WritePlay>},
    {kCmdStop, &Writers::Referring<&InternetFilesMaker::WriteStop>},
    {kCmdComment, &Writers::Record<WriteComment>},
    {kCmdUrl, &Writers::Record<WriteUrl>},
    {kCmdShowHtml, &Writers::ShowHtml},
    {kCmdHideHtml, &Writers::Record<WriteHideHtml>},
};

static_assert(HasOneRowPerCommandType(kRecordWriters));

}  // namespace

bool InternetFilesMaker::GenerateInternetFiles(const CCommandList& scene,
                                               const InternetMakeSettings& settings, std::string* error) {
    // Clears all per-run state so one maker can be reused; definition numbers restart at 0 and
    // names from earlier runs no longer count.
    upload_.clear();
    object_defs_.clear();
    media_defs_.clear();
    used_names_.clear();
    script_name_ = ScriptNameFromUrl(settings.url);
    // Objects never take the name of one of the three text files.
    for (const std::string& name : {script_name_, TextFileName(), ConfigFileName()})
        used_names_.insert(ToLowerAscii(name));

    // The page and the text-items file start with their opening tags; the text-items file is
    // written even in the older format, with no items.
    Writers::Script script{settings, error, 0, "<ZORV><!--\r\n", "<ZORVText><!--\r\n"};
    // VERSION is padded to three columns, giving 400 or 500.
    script.page += Format("VERSION %3d;\r\n", settings.version_400 ? 400 : 500);
    for (size_t i = 0; i < scene.size(); ++i) {
        const CCommand& command = *scene[i];
        const int type = command.GetType();
        // The type is checked before it is used as an index into kRecordWriters.
        if (type < 0 || type >= kCommandTypeCount)
            return Fail("Unknown command! Aborting source generation", error);
        script.index = i;
        // A writer that returns false has already gone through Fail, so no second message is
        // given.
        if (!kRecordWriters[type].write(*this, command, script)) return false;
    }
    std::string& page = script.page;
    std::string& texts = script.texts;
    page += "--></ZORV>\r\n";
    texts += "--></ZORVText>\r\n";

    // The upload order: the objects, then the text-items and configuration files, and the script page
    // last, so that until it is replaced, readers see the old page with the old files.
    const std::string config = ConfigText(settings);
    const struct {
        std::string name;
        const std::string* text;
    } files[] = {{TextFileName(), &texts}, {ConfigFileName(), &config}, {script_name_, &page}};
    std::vector<std::string> text_paths;
    for (const auto& f : files) {
        const std::string path = Join(settings.local_folder, f.name);
        std::string why;
        // Views the string's bytes as uint8_t without copying them.
        const auto* bytes = reinterpret_cast<const uint8_t*>(f.text->data());
        if (!WriteFileAtomically(path, std::span<const uint8_t>(bytes, f.text->size()), &why))
            return Fail("Cannot write " + path + ": " + why, error);
        text_paths.push_back(path);
    }
    // After the objects: an upload that fails among them leaves the old text files beside the old page.
    upload_.insert(upload_.end(), text_paths.begin(), text_paths.end());
    return true;
}

}  // namespace skenvara

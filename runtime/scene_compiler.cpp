/*
 * Compiles a tokenised web-form script into a command list and writes it as a scene archive.
 * BuildScene requires VERSION as the first statement. For each later statement it finds a
 * SceneBuild reader by keyword; the reader fills a record from token positions that depend on the
 * script version and reads named object files from the version folder. IMAGE, TEXT and MEDIA
 * records are collected by their number text, and SHOW, MOVE, HIDE, PLAY and STOP references are
 * linked only after every statement is read, so a reference may come before its definition. A
 * rejection anywhere throws CompileError, which BuildScene turns into false and an error message.
 */
#include "runtime/scene_compiler.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string_view>
#include <utility>

#include "engine/commands/html_commands.h"
#include "engine/commands/image_text.h"
#include "engine/commands/media.h"
#include "engine/commands/object_commands.h"
#include "engine/commands/simple_commands.h"
#include "engine/scene/scene_archive.h"
#include "platform/file_io.h"
#include "platform/string_table.h"
#include "platform/util/path_util.h"
#include "resources/string_ids.h"
#include "runtime/text_items_file.h"

namespace skenvara {
namespace {

// The size limit passed to ReadFileBytes for each object file.
constexpr size_t kMaxObjectSize = size_t(0x7FFFFFFF);

// Thrown inside the build for a statement that cannot become a record; caught in BuildScene.
struct CompileError {
    std::string message;
};

[[noreturn]] void Reject(const std::string& message) {
    throw CompileError{message};
}

// Any token other than the five names means an absolute position taken from the coordinate tokens.
// X uses LFT/RGT where Y uses TOP/BTM.
int XMode(const std::string& token) {
    if (token == "LFT") return kPosLeftTop;
    if (token == "CTR") return kPosCentre;
    if (token == "RGT") return kPosRightBottom;
    if (token == "RND") return kPosRandom;
    if (token == "RNP") return kPosRandomPreserve;
    return kPosAbsolute;
}

int YMode(const std::string& token) {
    if (token == "TOP") return kPosLeftTop;
    if (token == "CTR") return kPosCentre;
    if (token == "BTM") return kPosRightBottom;
    if (token == "RND") return kPosRandom;
    if (token == "RNP") return kPosRandomPreserve;
    return kPosAbsolute;
}

// The values a record takes when the statement does not carry them.
void SetFixedDisplayFields(CDisplayParam& d) {
    // Steps follow the direction of travel: start_x 100 and end_x 20 give step_x -1, and equal
    // ends give 1. This must run after the coordinates are set; MOVE then overwrites the step and
    // main axis.
    d.step_x = d.end_x < d.start_x ? -1 : 1;
    d.step_y = d.end_y < d.start_y ? -1 : 1;
    d.main_axis = d.start_x == d.end_x ? 1 : 0;
    d.until_x_cmp = 0;
    d.until_x = 0;
    d.until_y = 0;
    d.and_flag = 0;
    d.until_y_cmp = 0;
    d.free_move = 0;
    d.move_speed = 100000;
    d.keep_background = 1;
}

void SetObjectColour(CItemColour& c) {
    c.colour = 0;
    c.mixing = 0;
    c.random = 0;
    c.background = 1;
}

// `what` only names the field in the rejection message.
std::string Unescaped(const std::string& text, const char* what) {
    std::string out;
    if (!UnescapeScriptText(text, out)) Reject(std::string("malformed escape in ") + what);
    return out;
}

ColorRef Colour(const std::string& token) {
    ColorRef c = 0;
    if (!ParseScriptColour(token, c)) Reject("malformed colour \"" + token + "\"");
    return c;
}

// Seconds with up to any number of decimals, to milliseconds rounded to the nearest.
int32_t Milliseconds(const std::string& token) {
    // Spaces, tabs and one '+' are skipped by hand because from_chars accepts none of them. Text
    // that does not parse counts as 0 seconds.
    size_t i = 0;
    while (i < token.size() && (token[i] == ' ' || token[i] == '\t')) ++i;
    if (i < token.size() && token[i] == '+') ++i;
    double seconds = 0;
    const auto res = std::from_chars(token.data() + i, token.data() + token.size(), seconds);
    if (res.ec != std::errc()) seconds = 0;
    // Example: "1.2345" gives 1234.5 and rounds to 1235. A NaN fails the next test and gives
    // INT32_MIN.
    const double ms = std::round(seconds * 1000.0);
    if (!(ms >= -2147483648.0)) return INT32_MIN;
    if (ms > 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(ms);
}

std::string ToUpperExtension(const std::string& name) {
    // Only ASCII letters are raised, so the WAV/AVI/SWF/MID comparisons in ReadMedia match any
    // case.
    std::string ext = GetFileExtension(name, false);
    for (char& c : ext)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return ext;
}

// One BuildScene run: the readers of the statement kinds, one for each record writer of the web form,
// and the definitions and references they collect. Each reader turns the statement that the script reader
// tokenised last into its record, or rejects it.
class SceneBuild {
public:
    SceneBuild(CScriptReader& reader, const std::string& version_folder,
               const std::vector<std::string>& text_item_urls, int version)
        : reader_(reader),
          version_folder_(version_folder),
          text_item_urls_(text_item_urls),
          version_(version) {}

    std::unique_ptr<CCommand> ReadImage();
    std::unique_ptr<CCommand> ReadText();
    std::unique_ptr<CCommand> ReadMedia();
    std::unique_ptr<CCommand> ReadWait();
    std::unique_ptr<CCommand> ReadCls();
    std::unique_ptr<CCommand> ReadRepeat();
    std::unique_ptr<CCommand> ReadUntil();
    std::unique_ptr<CCommand> ReadLine();
    std::unique_ptr<CCommand> ReadUrl();
    std::unique_ptr<CCommand> ReadShow();
    std::unique_ptr<CCommand> ReadMove();
    std::unique_ptr<CCommand> ReadHide();
    std::unique_ptr<CCommand> ReadPlay();
    std::unique_ptr<CCommand> ReadStop();
    std::unique_ptr<CCommand> ReadComment();
    std::unique_ptr<CCommand> ReadShowHtml();
    std::unique_ptr<CCommand> ReadHideHtml();

    // Points every SHOW, MOVE and HIDE at its object and every PLAY and STOP at its media; a reference
    // to a number that no statement defines stays without a target.
    void LinkDependents();

private:
    // These read the statement that reader_ tokenised last; Is compares the exact token text.
    std::string Token(int i) const { return reader_.GetToken(i); }
    int Number(int i) const { return ScriptInteger(reader_.GetToken(i)); }
    bool Is(int i, const char* literal) const { return reader_.GetToken(i) == literal; }

    std::string PathOf(const std::string& name) const;
    std::string ReadObject(const std::string& escaped_name, ByteBuffer& bytes) const;
    // The fields that SHOW, MOVE and HIDE share; registers the record as a reference to its object.
    CDisplayParam& StartObjectRecord(ObjectCommand& command);

    CScriptReader& reader_;
    // Both references bind to CSceneCompiler's members, which outlive the SceneBuild that
    // BuildScene creates.
    const std::string& version_folder_;
    const std::vector<std::string>& text_item_urls_;
    const int version_;  // the page's script version
    // Definitions by the number text of their statement (compared as text); the last one of a number
    // wins, as the archive reader's dependents pass would have it.
    std::map<std::string, CCommand*> objects_, media_;
    // Pairs of a referring record and the number text it names, resolved by LinkDependents once
    // all statements are read.
    std::vector<std::pair<CCommand*, std::string>> object_refs_, media_refs_;
};

using StatementReader = std::unique_ptr<CCommand> (SceneBuild::*)();

// Every keyword that the writer gives but VERSION, with its reader.
constexpr struct {
    std::string_view keyword;
    StatementReader read;
} kStatementReaders[] = {
    {"IMAGE", &SceneBuild::ReadImage},       {"TEXT", &SceneBuild::ReadText},
    {"MEDIA", &SceneBuild::ReadMedia},       {"WAIT", &SceneBuild::ReadWait},
    {"CLS", &SceneBuild::ReadCls},           {"REPEAT", &SceneBuild::ReadRepeat},
    {"UNTIL", &SceneBuild::ReadUntil},       {"LINE", &SceneBuild::ReadLine},
    {"URL", &SceneBuild::ReadUrl},           {"SHOW", &SceneBuild::ReadShow},
    {"MOVE", &SceneBuild::ReadMove},         {"HIDE", &SceneBuild::ReadHide},
    {"PLAY", &SceneBuild::ReadPlay},         {"STOP", &SceneBuild::ReadStop},
    {"COMMENT", &SceneBuild::ReadComment},   {"SHOWHTML", &SceneBuild::ReadShowHtml},
    {"HIDEHTML", &SceneBuild::ReadHideHtml},
};

// The reader of a statement's keyword (matched exactly: the writer spells keywords in capitals).
StatementReader FindStatementReader(std::string_view keyword) {
    // VERSION is valid only as statement 0, which BuildScene reads before it looks up any reader.
    if (keyword == "VERSION") Reject("a second VERSION statement");
    for (const auto& entry : kStatementReaders)
        if (entry.keyword == keyword) return entry.read;
    // Reject never returns, so the function needs no return after the loop.
    Reject("unknown keyword \"" + std::string(keyword) + "\"");
}

std::string SceneBuild::PathOf(const std::string& name) const {
    // Example: "a/v1" and "x.png" give "a/v1/x.png"; "a/v1/" gets no second slash; an empty folder
    // gives the bare name.
    return version_folder_.empty() || version_folder_.back() == '/' ? version_folder_ + name
                                                                    : version_folder_ + "/" + name;
}

// An object file by the name a statement gives; the name must stay inside the version folder.
std::string SceneBuild::ReadObject(const std::string& escaped_name, ByteBuffer& bytes) const {
    const std::string name = Unescaped(escaped_name, "an object name");
    // The three-character view includes NUL, so a name with an embedded NUL is refused as well as
    // one with either slash. With "." and ".." refused too, PathOf cannot leave the folder.
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos)
        Reject("object name \"" + escaped_name + "\" is not a plain file name");
    std::string why;
    if (!ReadFileBytes(PathOf(name), bytes, &why, kMaxObjectSize))
        Reject("object file \"" + name + "\" cannot be read: " + why);
    return name;
}

std::unique_ptr<CCommand> SceneBuild::ReadImage() {
    auto item = std::make_unique<CImageText>();
    item->kind = 0;
    item->opaque = 0;
    // NRM is normal and DTP is desktop; any other token means wallpaper.
    item->source = Is(4, "NRM") ? kSourceNormal : Is(4, "DTP") ? kSourceDesktop : kSourceWallpaper;
    // Version 500 statements carry width, height, full screen and aspect in tokens 5 to 8, which
    // moves the URL from token 5 to token 9.
    item->explicit_width = version_ == 500 ? Number(5) : 0;
    item->explicit_height = version_ == 500 ? Number(6) : 0;
    item->full_screen = version_ == 500 && Is(7, "ON");
    item->keep_aspect = version_ == 500 && Is(8, "ON");
    item->display_name = ReadObject(Token(2), item->image);
    item->url = version_ == 500 ? Token(9) : Token(5);
    // An empty object file keeps neither its name nor its URL.
    if (item->image.empty()) item->display_name.clear(), item->url.clear();
    // Map assignment lets a later definition of the same number replace an earlier one.
    objects_[Token(1)] = item.get();
    return item;
}

std::unique_ptr<CCommand> SceneBuild::ReadText() {
    auto item = std::make_unique<CImageText>();
    item->kind = 1;
    item->opaque = Is(8, "OPQ");
    item->source = kSourceNormal;
    item->text_colour = Colour(Token(7));
    item->background_colour = Colour(Token(9));
    item->justification = version_ == 500 ? Number(11) : 0;
    // Versions 360 and 400 hold the text inline in token 2. Later versions hold a key in token 2
    // that is looked up in the text-items file whose index is the statement URL's position in
    // text_item_urls; a URL at position 7 gives "TextFile007.html".
    if (version_ == 360 || version_ == 400) {
        item->text = Unescaped(Token(2), "a text");
    } else {
        // The object list holds the address unescaped; the statement holds it escaped.
        const std::string url = UnescapeScriptUrl(Token(version_ == 450 ? 11 : 12));
        // The text stays a single space when no URL matches or the file does not load.
        item->text = " ";
        for (size_t p = 0; p < text_item_urls_.size(); ++p) {
            if (text_item_urls_[p] != url) continue;
            char name[32];
            std::snprintf(name, sizeof name, "TextFile%03d.html", static_cast<int>(p));
            CTextItemsFile file;
            if (file.Load(PathOf(name))) item->text = Unescaped(file.GetText(Token(2)), "a text item");
            break;
        }
    }
    LogFont& f = item->font;
    f = LogFont{};
    f.height = Number(5);
    // BLD and BLI give weight 700, ITL and BLI italic; UL and SU underline, SO and SU strike-out.
    f.weight = Is(4, "BLD") || Is(4, "BLI") ? 700 : 400;
    f.italic = Is(4, "ITL") || Is(4, "BLI");
    f.underline = Is(6, "UL") || Is(6, "SU");
    f.strike_out = Is(6, "SO") || Is(6, "SU");
    // Only the low byte of token 10 is kept as the character set.
    f.char_set = static_cast<uint8_t>(Number(10) & 0xFF);
    f.out_precision = 1;
    f.clip_precision = 2;
    f.quality = 1;
    f.pitch_and_family = 34;
    f.SetFaceName(Unescaped(Token(3), "a font name"));
    // Only versions 450 and 500 give text a URL; the others leave it empty.
    item->url = version_ == 450 ? Token(11) : version_ == 500 ? Token(12) : std::string();
    objects_[Token(1)] = item.get();
    return item;
}

std::unique_ptr<CCommand> SceneBuild::ReadMedia() {
    auto item = std::make_unique<CMedia>();
    const std::string name = ReadObject(Token(2), item->data);
    const std::string ext = ToUpperExtension(name);
    // The builder took the kind from what the file holds, so the same bytes give the same kind here; the
    // name decides only for bytes that tell nothing.
    const std::optional<MediaKind> content = MediaKindOfContent(item->data);
    // A file extension outside the four names falls to MP3.
    item->kind = content        ? *content
                 : ext == "WAV" ? kMediaWave
                 : ext == "AVI" ? kMediaAvi
                 : ext == "SWF" ? kMediaFlash
                 : ext == "MID" ? kMediaMidi
                                : kMediaMp3;
    item->display_name = name;
    item->url = Token(4);
    // An empty media file still registers as a definition below, so PLAY and STOP can link to it.
    if (item->data.empty()) item->FreeMedia();
    media_[Token(1)] = item.get();
    return item;
}

std::unique_ptr<CCommand> SceneBuild::ReadWait() {
    auto wait = std::make_unique<CWait>();
    wait->param.milliseconds = Milliseconds(Token(2));
    // Token 1 "RND" makes the wait random; token 2 is the time in seconds.
    wait->param.random = Is(1, "RND");
    return wait;
}

std::unique_ptr<CCommand> SceneBuild::ReadCls() {
    auto cls = std::make_unique<CCls>();
    cls->param.colour = Colour(Token(2));
    cls->param.mixing = 0;
    cls->param.random = Is(1, "RND");
    cls->param.background = 1;
    return cls;
}

std::unique_ptr<CCommand> SceneBuild::ReadRepeat() {
    return std::make_unique<CRepeat>();
}

std::unique_ptr<CCommand> SceneBuild::ReadUntil() {
    auto until = std::make_unique<CUntil>();
    until->param.count = Number(2);
    // Token 1 "INF" repeats without end; otherwise token 2 gives the count.
    until->param.infinite = Is(1, "INF");
    return until;
}

std::unique_ptr<CCommand> SceneBuild::ReadLine() {
    auto line = std::make_unique<CLine>();
    line->colour.colour = Colour(Token(12));
    line->colour.mixing = 0;
    line->colour.random = Is(11, "RND");
    line->colour.background = 1;
    CDisplayParam& d = line->display;
    // Line ends take only RND or an absolute position, not the XMode/YMode names.
    d.start_x_mode = Is(3, "RND") ? kPosRandom : kPosAbsolute;
    d.start_y_mode = Is(4, "RND") ? kPosRandom : kPosAbsolute;
    d.end_x_mode = Is(5, "RND") ? kPosRandom : kPosAbsolute;
    d.end_y_mode = Is(6, "RND") ? kPosRandom : kPosAbsolute;
    d.start_x = Number(7), d.start_y = Number(8), d.end_x = Number(9), d.end_y = Number(10);
    SetFixedDisplayFields(d);
    d.letter_speed = 2000, d.letter_by_letter = 0, d.restore_after_hide = 1;
    d.effect = 0, d.effect_speed = 100;
    line->pen_style = Number(2);
    // Token 1 is the width and token 2 the pen style.
    line->width = Number(1);
    return line;
}

std::unique_ptr<CCommand> SceneBuild::ReadUrl() {
    auto url = std::make_unique<CUrl>();
    url->monitoring_off = Is(3, "OFF");
    url->key_mode = Number(2);
    url->url = Token(1);
    return url;
}

CDisplayParam& SceneBuild::StartObjectRecord(ObjectCommand& command) {
    CDisplayParam& d = command.param.display;
    // Modes and coordinates are reset first, so HIDE, which reads no position, keeps absolute
    // zeros.
    d.start_x_mode = d.start_y_mode = d.end_x_mode = d.end_y_mode = kPosAbsolute;
    d.start_x = d.start_y = d.end_x = d.end_y = 0;
    SetObjectColour(command.param.colour);
    // Token 1 is the number of the object that this record refers to.
    object_refs_.emplace_back(&command, Token(1));
    return d;
}

std::unique_ptr<CCommand> SceneBuild::ReadShow() {
    auto show = std::make_unique<CShow>();
    CDisplayParam& d = StartObjectRecord(*show);
    d.start_x_mode = XMode(Token(2));
    d.start_y_mode = YMode(Token(3));
    d.start_x = Number(4), d.start_y = Number(5);
    SetFixedDisplayFields(d);
    // Statements before version 400 lack tokens 9 and 10, so they get letter speed 200 and no
    // letter-by-letter display.
    if (version_ >= 400) {
        d.letter_speed = Number(10);
        d.letter_by_letter = Is(9, "LBL");
    } else {
        d.letter_speed = 200;
        d.letter_by_letter = 0;
    }
    d.restore_after_hide = Is(8, "ON");
    d.effect = Number(6);
    d.effect_speed = Number(7);
    return show;
}

std::unique_ptr<CCommand> SceneBuild::ReadMove() {
    auto move = std::make_unique<CMove>();
    CDisplayParam& d = StartObjectRecord(*move);
    d.start_x_mode = XMode(Token(2));
    d.start_y_mode = YMode(Token(3));
    d.end_x_mode = XMode(Token(4));
    d.end_y_mode = YMode(Token(5));
    d.start_x = Number(6), d.start_y = Number(7), d.end_x = Number(8), d.end_y = Number(9);
    SetFixedDisplayFields(d);
    // MOVE replaces the steps and main axis that SetFixedDisplayFields just derived: token 11 sets
    // step_x and token 10 "X" selects the x axis.
    d.step_x = Number(11);
    d.step_y = 1;
    d.main_axis = Is(10, "X");
    const long long speed = Number(12);
    // Example: speed 5 gives 50000 and speed 50 gives 5000. The sum is computed in long long and
    // clamped into int32.
    const long long move_speed = speed <= 10 ? speed * 10000 : speed * 100;
    d.move_speed = static_cast<int32_t>(std::clamp<long long>(move_speed, INT32_MIN, INT32_MAX));
    d.letter_speed = 2000, d.letter_by_letter = 0;
    d.keep_background = Is(13, "ON");
    d.restore_after_hide = Is(14, "ON");
    d.effect = 0, d.effect_speed = 100;
    return move;
}

std::unique_ptr<CCommand> SceneBuild::ReadHide() {
    auto hide = std::make_unique<CHide>();
    CDisplayParam& d = StartObjectRecord(*hide);
    SetFixedDisplayFields(d);
    d.letter_speed = 2000, d.letter_by_letter = 0, d.restore_after_hide = 1;
    d.effect = 0, d.effect_speed = 100;
    return hide;
}

std::unique_ptr<CCommand> SceneBuild::ReadPlay() {
    auto play = std::make_unique<CPlay>();
    CPlayWaitParam& w = play->param.wait;
    w.count = Number(5);
    w.infinite = Is(4, "INF");
    w.wait = Is(3, "ON");
    w.loop = Is(2, "ON");
    w.x = w.y = 0;
    w.width = w.height = 0;
    w.x_mode = w.y_mode = kPosAbsolute;
    w.fullscreen = 0;
    w.timed = 0;
    w.timed_milliseconds = -1;
    // Positions start at version 450. Token 8 ON selects full screen with zero size; otherwise
    // tokens 11 and 12 give the size, and CTR in token 9 or 10 selects mode 1.
    if (version_ >= 450) {
        w.x = Number(6), w.y = Number(7);
        if (Is(8, "ON")) {
            w.width = w.height = 0;
            w.x_mode = w.y_mode = 0;
            w.fullscreen = 1;
        } else {
            w.width = Number(11), w.height = Number(12);
            w.x_mode = Is(9, "CTR") ? 1 : kPosAbsolute;
            w.y_mode = Is(10, "CTR") ? 1 : kPosAbsolute;
        }
        if (version_ > 450) {
            // Above version 450, token 13 is the play time, and -1 leaves the play untimed.
            w.timed_milliseconds = Number(13);
            w.timed = w.timed_milliseconds != -1;
        }
    }
    // Token 1 names the media that this PLAY refers to; STOP below does the same.
    media_refs_.emplace_back(play.get(), Token(1));
    return play;
}

std::unique_ptr<CCommand> SceneBuild::ReadStop() {
    auto stop = std::make_unique<CStop>();
    media_refs_.emplace_back(stop.get(), Token(1));
    return stop;
}

std::unique_ptr<CCommand> SceneBuild::ReadComment() {
    auto comment = std::make_unique<CComment>();
    comment->text = Unescaped(Token(1), "a comment");
    return comment;
}

std::unique_ptr<CCommand> SceneBuild::ReadShowHtml() {
    auto html = std::make_unique<CShowHtml>();
    CDisplayParam& d = html->display;
    d.start_x_mode = XMode(Token(1));
    d.start_y_mode = YMode(Token(2));
    d.end_x_mode = d.end_y_mode = kPosAbsolute;
    d.start_x = Number(3), d.start_y = Number(4), d.end_x = Number(5), d.end_y = Number(6);
    SetFixedDisplayFields(d);
    d.letter_speed = 0, d.letter_by_letter = 0, d.restore_after_hide = 0;
    d.effect = 0, d.effect_speed = 0;
    html->fullscreen = Is(7, "ON");
    // Token 8 ON means token 9 names an HTML file read from the version folder; otherwise token 9
    // is a URL.
    html->is_url = !Is(8, "ON");
    if (html->is_url)
        html->name = Token(9);
    else
        html->name = ReadObject(Token(9), html->data);
    return html;
}

std::unique_ptr<CCommand> SceneBuild::ReadHideHtml() {
    auto hide = std::make_unique<CHideHtml>();
    hide->restore_background = Is(1, "ON");
    return hide;
}

void SceneBuild::LinkDependents() {
    auto link = [](const std::vector<std::pair<CCommand*, std::string>>& refs,
                   const std::map<std::string, CCommand*>& targets) {
        // A number with no definition is skipped. A matched pair is linked in both directions: the
        // target on the referrer and the referrer as a dependent of the target.
        for (const auto& [command, key] : refs) {
            auto it = targets.find(key);
            if (it == targets.end()) continue;
            command->SetTarget(it->second);
            it->second->AddDependent(command);
        }
    };
    link(object_refs_, objects_);
    link(media_refs_, media_);
}

}  // namespace

void SaveCompiledScene(ArchiveWriter& ar, CCommandList& list) {
    ar.WriteString(LoadString(StringTable::Runtime, strings::runtime::kSceneArchiveHeader));
    ar.WriteFloat(kCompiledSceneVersion);
    SaveCommandList(ar, list);
}

CSceneCompiler::CSceneCompiler(CScriptReader& reader, std::string version_folder,
                               std::vector<std::string> text_item_urls)
    : reader_(reader),
      version_folder_(std::move(version_folder)),
      text_item_urls_(std::move(text_item_urls)) {}

bool CSceneCompiler::BuildScene(CCommandList& list, std::string* error) {
    // Reset on each build, so a build that fails before VERSION is parsed leaves 0.
    script_version_ = 0;
    // Records are built into a local list, and `list` receives them only after every statement and
    // the linking succeeded.
    CCommandList built;
    try {
        const auto& statements = reader_.statements();
        if (statements.empty()) Reject("the page holds no statement");
        reader_.Tokenize(statements[0]);
        if (reader_.GetToken(0) != "VERSION") Reject("the page does not start with VERSION");
        script_version_ = ScriptInteger(reader_.GetToken(1));
        if (!IsKnownScriptVersion(script_version_))
            Reject("unknown script version \"" + reader_.GetToken(1) + "\"");
        SceneBuild build(reader_, version_folder_, text_item_urls_, script_version_);
        for (size_t k = 1; k < statements.size(); ++k) {
            // Each statement must be tokenised before its reader runs, because readers read only
            // reader_'s current tokens.
            reader_.Tokenize(statements[k]);
            // The reader is called through its member pointer on `build`; an unknown keyword
            // throws from FindStatementReader before any call.
            built.Append((build.*FindStatementReader(reader_.GetToken(0)))());
        }
        // Linking waits until every definition is in the maps, so forward references resolve.
        build.LinkDependents();
    } catch (const CompileError& e) {
        if (error) *error = e.message;
        return false;
    }
    list.TakeAll(built);
    return true;
}

bool CSceneCompiler::Compile(const std::string& output_path, std::string* error) {
    CCommandList list;
    if (!BuildScene(list, error)) return false;
    try {
        ArchiveWriter ar;
        // The archive holds the header string from the string table, the compiled-scene version as
        // a float, then the command list.
        SaveCompiledScene(ar, list);
        const ByteBuffer& bytes = ar.bytes();
        return WriteFileAtomically(output_path, std::span<const uint8_t>(bytes.data(), bytes.size()), error);
    } catch (const ArchiveException& e) {
        if (error) *error = e.what();
        return false;
    }
}

}  // namespace skenvara

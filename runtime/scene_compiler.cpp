#include "runtime/scene_compiler.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "engine/html_commands.h"
#include "engine/image_text.h"
#include "engine/media.h"
#include "engine/object_commands.h"
#include "engine/scene_archive.h"
#include "engine/simple_commands.h"
#include "platform/file_io.h"
#include "platform/string_table.h"
#include "platform/util/path_util.h"
#include "runtime/text_items_file.h"

namespace skenvara {
namespace {

constexpr size_t kMaxObjectSize = size_t(0x7FFFFFFF);

// Thrown inside the build for a statement that cannot become a record; caught in BuildScene.
struct CompileError {
    std::string message;
};

[[noreturn]] void Reject(const std::string& message) {
    throw CompileError{message};
}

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
    size_t i = 0;
    while (i < token.size() && (token[i] == ' ' || token[i] == '\t')) ++i;
    if (i < token.size() && token[i] == '+') ++i;
    double seconds = 0;
    const auto res = std::from_chars(token.data() + i, token.data() + token.size(), seconds);
    if (res.ec != std::errc()) seconds = 0;
    const double ms = std::round(seconds * 1000.0);
    if (!(ms >= -2147483648.0)) return INT32_MIN;
    if (ms > 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(ms);
}

std::string ToUpperExtension(const std::string& name) {
    std::string ext = GetFileExtension(name, false);
    for (char& c : ext)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return ext;
}

}  // namespace

void SaveCompiledScene(ArchiveWriter& ar, CCommandList& list) {
    ar.WriteString(LoadString(StringTable::Runtime, 34026));
    ar.WriteFloat(kCompiledSceneVersion);
    SaveCommandList(ar, list);
}

CSceneCompiler::CSceneCompiler(CScriptReader& reader, std::string version_folder,
                               std::vector<std::string> text_item_urls)
    : reader_(reader),
      version_folder_(std::move(version_folder)),
      text_item_urls_(std::move(text_item_urls)) {}

bool CSceneCompiler::BuildScene(CCommandList& list, std::string* error) {
    CScriptReader& r = reader_;
    auto tok = [&r](int i) { return r.GetToken(i); };
    auto num = [&r](int i) { return ScriptInteger(r.GetToken(i)); };
    auto is = [&r](int i, const char* literal) { return r.GetToken(i) == literal; };
    auto path_of = [this](const std::string& name) {
        return version_folder_.empty() || version_folder_.back() == '/' ? version_folder_ + name
                                                                        : version_folder_ + "/" + name;
    };
    // An object file by the name a statement gives; the name must stay inside the version folder.
    auto read_object = [&](const std::string& escaped_name, ByteBuffer& bytes) {
        const std::string name = Unescaped(escaped_name, "an object name");
        if (name.empty() || name == "." || name == ".." ||
            name.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos)
            Reject("object name \"" + escaped_name + "\" is not a plain file name");
        std::string why;
        if (!ReadFileBytes(path_of(name), bytes, &why, kMaxObjectSize))
            Reject("object file \"" + name + "\" cannot be read: " + why);
        return name;
    };

    script_version_ = 0;
    CCommandList built;
    // Definitions by the number text of their statement (compared as text); the last one of a number
    // wins, as the archive reader's dependents pass would have it.
    std::map<std::string, CCommand*> objects, media;
    std::vector<std::pair<CCommand*, std::string>> object_refs, media_refs;
    try {
        const auto& statements = r.statements();
        if (statements.empty()) Reject("the page holds no statement");
        for (size_t k = 0; k < statements.size(); ++k) {
            r.Tokenize(statements[k]);
            const std::string keyword = tok(0);
            if (k == 0) {
                if (keyword != "VERSION") Reject("the page does not start with VERSION");
                script_version_ = num(1);
                if (!IsKnownScriptVersion(script_version_))
                    Reject("unknown script version \"" + tok(1) + "\"");
                continue;
            }
            const int v = script_version_;
            std::unique_ptr<CCommand> command;
            if (keyword == "IMAGE") {
                auto item = std::make_unique<CImageText>();
                item->kind = 0;
                item->opaque = 0;
                item->source = is(4, "NRM")   ? kSourceNormal
                               : is(4, "DTP") ? kSourceDesktop
                                              : kSourceWallpaper;
                item->explicit_width = v == 500 ? num(5) : 0;
                item->explicit_height = v == 500 ? num(6) : 0;
                item->full_screen = v == 500 && is(7, "ON");
                item->keep_aspect = v == 500 && is(8, "ON");
                item->display_name = read_object(tok(2), item->image);
                item->url = v == 500 ? tok(9) : tok(5);
                if (item->image.empty()) item->display_name.clear(), item->url.clear();
                objects[tok(1)] = item.get();
                command = std::move(item);
            } else if (keyword == "TEXT") {
                auto item = std::make_unique<CImageText>();
                item->kind = 1;
                item->opaque = is(8, "OPQ");
                item->source = kSourceNormal;
                item->text_colour = Colour(tok(7));
                item->background_colour = Colour(tok(9));
                item->justification = v == 500 ? num(11) : 0;
                if (v == 360 || v == 400) {
                    item->text = Unescaped(tok(2), "a text");
                } else {
                    // The object list holds the address unescaped; the statement holds it escaped.
                    const std::string url = UnescapeScriptUrl(tok(v == 450 ? 11 : 12));
                    item->text = " ";
                    for (size_t p = 0; p < text_item_urls_.size(); ++p) {
                        if (text_item_urls_[p] != url) continue;
                        char name[32];
                        std::snprintf(name, sizeof name, "TextFile%03d.html", static_cast<int>(p));
                        CTextItemsFile file;
                        if (file.Load(path_of(name)))
                            item->text = Unescaped(file.GetText(tok(2)), "a text item");
                        break;
                    }
                }
                LogFont& f = item->font;
                f = LogFont{};
                f.height = num(5);
                f.weight = is(4, "BLD") || is(4, "BLI") ? 700 : 400;
                f.italic = is(4, "ITL") || is(4, "BLI");
                f.underline = is(6, "UL") || is(6, "SU");
                f.strike_out = is(6, "SO") || is(6, "SU");
                f.char_set = static_cast<uint8_t>(num(10) & 0xFF);
                f.out_precision = 1;
                f.clip_precision = 2;
                f.quality = 1;
                f.pitch_and_family = 34;
                f.SetFaceName(Unescaped(tok(3), "a font name"));
                item->url = v == 450 ? tok(11) : v == 500 ? tok(12) : std::string();
                objects[tok(1)] = item.get();
                command = std::move(item);
            } else if (keyword == "MEDIA") {
                auto item = std::make_unique<CMedia>();
                const std::string name = read_object(tok(2), item->data);
                const std::string ext = ToUpperExtension(name);
                item->kind = ext == "WAV"   ? kMediaWave
                             : ext == "AVI" ? kMediaAvi
                             : ext == "SWF" ? kMediaFlash
                             : ext == "MID" ? kMediaMidi
                                            : kMediaMp3;
                item->display_name = name;
                item->url = tok(4);
                if (item->data.empty()) item->FreeMedia();
                media[tok(1)] = item.get();
                command = std::move(item);
            } else if (keyword == "WAIT") {
                auto wait = std::make_unique<CWait>();
                wait->param.milliseconds = Milliseconds(tok(2));
                wait->param.random = is(1, "RND");
                command = std::move(wait);
            } else if (keyword == "CLS") {
                auto cls = std::make_unique<CCls>();
                cls->param.colour = Colour(tok(2));
                cls->param.mixing = 0;
                cls->param.random = is(1, "RND");
                cls->param.background = 1;
                command = std::move(cls);
            } else if (keyword == "REPEAT") {
                command = std::make_unique<CRepeat>();
            } else if (keyword == "UNTIL") {
                auto until = std::make_unique<CUntil>();
                until->param.count = num(2);
                until->param.infinite = is(1, "INF");
                command = std::move(until);
            } else if (keyword == "LINE") {
                auto line = std::make_unique<CLine>();
                line->colour.colour = Colour(tok(12));
                line->colour.mixing = 0;
                line->colour.random = is(11, "RND");
                line->colour.background = 1;
                CDisplayParam& d = line->display;
                d.start_x_mode = is(3, "RND") ? kPosRandom : kPosAbsolute;
                d.start_y_mode = is(4, "RND") ? kPosRandom : kPosAbsolute;
                d.end_x_mode = is(5, "RND") ? kPosRandom : kPosAbsolute;
                d.end_y_mode = is(6, "RND") ? kPosRandom : kPosAbsolute;
                d.start_x = num(7), d.start_y = num(8), d.end_x = num(9), d.end_y = num(10);
                SetFixedDisplayFields(d);
                d.letter_speed = 2000, d.letter_by_letter = 0, d.restore_after_hide = 1;
                d.effect = 0, d.effect_speed = 100;
                line->pen_style = num(2);
                line->width = num(1);
                command = std::move(line);
            } else if (keyword == "URL") {
                auto url = std::make_unique<CUrl>();
                url->monitoring_off = is(3, "OFF");
                url->key_mode = num(2);
                url->url = tok(1);
                command = std::move(url);
            } else if (keyword == "SHOW" || keyword == "MOVE" || keyword == "HIDE") {
                std::unique_ptr<CObjectCommand> c;
                if (keyword == "SHOW")
                    c = std::make_unique<CShow>();
                else if (keyword == "MOVE")
                    c = std::make_unique<CMove>();
                else
                    c = std::make_unique<CHide>();
                CDisplayParam& d = c->param.display;
                d.start_x_mode = d.start_y_mode = d.end_x_mode = d.end_y_mode = kPosAbsolute;
                d.start_x = d.start_y = d.end_x = d.end_y = 0;
                if (keyword == "SHOW") {
                    d.start_x_mode = XMode(tok(2));
                    d.start_y_mode = YMode(tok(3));
                    d.start_x = num(4), d.start_y = num(5);
                    SetFixedDisplayFields(d);
                    if (v >= 400) {
                        d.letter_speed = num(10);
                        d.letter_by_letter = is(9, "LBL");
                    } else {
                        d.letter_speed = 200;
                        d.letter_by_letter = 0;
                    }
                    d.restore_after_hide = is(8, "ON");
                    d.effect = num(6);
                    d.effect_speed = num(7);
                } else if (keyword == "MOVE") {
                    d.start_x_mode = XMode(tok(2));
                    d.start_y_mode = YMode(tok(3));
                    d.end_x_mode = XMode(tok(4));
                    d.end_y_mode = YMode(tok(5));
                    d.start_x = num(6), d.start_y = num(7), d.end_x = num(8), d.end_y = num(9);
                    SetFixedDisplayFields(d);
                    d.step_x = num(11);
                    d.step_y = 1;
                    d.main_axis = is(10, "X");
                    const long long speed = num(12);
                    const long long move_speed = speed <= 10 ? speed * 10000 : speed * 100;
                    d.move_speed =
                        static_cast<int32_t>(std::clamp<long long>(move_speed, INT32_MIN, INT32_MAX));
                    d.letter_speed = 2000, d.letter_by_letter = 0;
                    d.keep_background = is(13, "ON");
                    d.restore_after_hide = is(14, "ON");
                    d.effect = 0, d.effect_speed = 100;
                } else {
                    SetFixedDisplayFields(d);
                    d.letter_speed = 2000, d.letter_by_letter = 0, d.restore_after_hide = 1;
                    d.effect = 0, d.effect_speed = 100;
                }
                SetObjectColour(c->param.colour);
                object_refs.emplace_back(c.get(), tok(1));
                command = std::move(c);
            } else if (keyword == "PLAY") {
                auto play = std::make_unique<CPlay>();
                CPlayWaitParam& w = play->param.wait;
                w.count = num(5);
                w.infinite = is(4, "INF");
                w.wait = is(3, "ON");
                w.loop = is(2, "ON");
                w.x = w.y = 0;
                w.width = w.height = 0;
                w.x_mode = w.y_mode = kPosAbsolute;
                w.fullscreen = 0;
                w.timed = 0;
                w.timed_milliseconds = -1;
                if (v >= 450) {
                    w.x = num(6), w.y = num(7);
                    if (is(8, "ON")) {
                        w.width = w.height = 0;
                        w.x_mode = w.y_mode = 0;
                        w.fullscreen = 1;
                    } else {
                        w.width = num(11), w.height = num(12);
                        w.x_mode = is(9, "CTR") ? 1 : kPosAbsolute;
                        w.y_mode = is(10, "CTR") ? 1 : kPosAbsolute;
                    }
                    if (v > 450) {
                        w.timed_milliseconds = num(13);
                        w.timed = w.timed_milliseconds != -1;
                    }
                }
                media_refs.emplace_back(play.get(), tok(1));
                command = std::move(play);
            } else if (keyword == "STOP") {
                auto stop = std::make_unique<CStop>();
                media_refs.emplace_back(stop.get(), tok(1));
                command = std::move(stop);
            } else if (keyword == "COMMENT") {
                auto comment = std::make_unique<CComment>();
                comment->text = Unescaped(tok(1), "a comment");
                command = std::move(comment);
            } else if (keyword == "SHOWHTML") {
                auto html = std::make_unique<CShowHtml>();
                CDisplayParam& d = html->display;
                d.start_x_mode = XMode(tok(1));
                d.start_y_mode = YMode(tok(2));
                d.end_x_mode = d.end_y_mode = kPosAbsolute;
                d.start_x = num(3), d.start_y = num(4), d.end_x = num(5), d.end_y = num(6);
                SetFixedDisplayFields(d);
                d.letter_speed = 0, d.letter_by_letter = 0, d.restore_after_hide = 0;
                d.effect = 0, d.effect_speed = 0;
                html->fullscreen = is(7, "ON");
                html->is_url = !is(8, "ON");
                if (html->is_url)
                    html->name = tok(9);
                else
                    html->name = read_object(tok(9), html->data);
                command = std::move(html);
            } else if (keyword == "HIDEHTML") {
                auto hide = std::make_unique<CHideHtml>();
                hide->restore_background = is(1, "ON");
                command = std::move(hide);
            } else if (keyword == "VERSION") {
                Reject("a second VERSION statement");
            } else {
                Reject("unknown keyword \"" + keyword + "\"");
            }
            built.Append(std::move(command));
        }
    } catch (const CompileError& e) {
        if (error) *error = e.message;
        return false;
    }
    auto link = [](const std::vector<std::pair<CCommand*, std::string>>& refs,
                   const std::map<std::string, CCommand*>& targets) {
        for (const auto& [command, key] : refs) {
            auto it = targets.find(key);
            if (it == targets.end()) continue;
            command->SetTarget(it->second);
            it->second->AddDependent(command);
        }
    };
    link(object_refs, objects);
    link(media_refs, media);
    list.TakeAll(built);
    return true;
}

bool CSceneCompiler::Compile(const std::string& output_path, std::string* error) {
    CCommandList list;
    if (!BuildScene(list, error)) return false;
    try {
        ArchiveWriter ar;
        SaveCompiledScene(ar, list);
        const ByteBuffer& bytes = ar.bytes();
        return WriteFileAtomically(output_path, std::span<const uint8_t>(bytes.data(), bytes.size()), error);
    } catch (const ArchiveException& e) {
        if (error) *error = e.what();
        return false;
    }
}

}  // namespace skenvara

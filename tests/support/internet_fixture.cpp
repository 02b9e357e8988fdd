/*
 * Builds the round-trip fixture: one command list holding all sixteen command types, plus the make
 * settings and a temporary output folder. Commands are appended in scene order. Show, move, hide,
 * play and stop are linked to the command they act on through Target, which records the link on
 * both sides. Fix fills in the direction fields that display parameters derive from their start
 * and end points. Texts, names and data include quotes, semicolons, CR LF, backslashes, markup and
 * non-ASCII bytes, so the writers' escaping is exercised.
 */
#include "tests/support/internet_fixture.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/commands/html_commands.h"
#include "engine/commands/image_text.h"
#include "engine/commands/media.h"
#include "engine/commands/object_commands.h"
#include "engine/commands/simple_commands.h"

namespace skenvara::test {
namespace {

// Append is handed the new command; the pointer it returns is cast back to T, the type the command
// was created as.
template <class T>
T* Add(CCommandList& list) {
    return static_cast<T*>(list.Append(std::make_unique<T>()));
}

// Both sides must be set: the command names its target, and the target lists the command among its
// dependents.
void Target(CCommand* command, CCommand* target) {
    command->SetTarget(target);
    target->AddDependent(command);
}

// Keeps every byte of the text as it is, so payloads can carry CR LF, control and high bytes.
ByteBuffer Bytes(const std::string& text) {
    return ByteBuffer(text.begin(), text.end());
}

// A step is -1 when the end lies before the start and +1 otherwise; main_axis is 1 when start_x
// equals end_x. Example: start_x 10 and end_x 630 give step_x 1, and start_x 0 with end_x 0 gives
// step_x 1 and main_axis 1.
void Fix(CDisplayParam& d) {
    d.step_x = d.end_x < d.start_x ? -1 : 1;
    d.step_y = d.end_y < d.start_y ? -1 : 1;
    d.main_axis = d.start_x == d.end_x;
}

}  // namespace

void BuildInternetFixtureScene(CCommandList& list) {
    auto* cls = Add<CCls>(list);
    cls->param.colour = MakeRgb(10, 20, 30);

    auto* image = Add<CImageText>(list);
    image->display_name = "sky.jpg";
    // Arbitrary bytes with CR LF and a 0xff, not a real image; only the bytes themselves have to
    // survive the round trip.
    image->image = Bytes("not really a jpeg\r\n\x01\xff");
    image->explicit_width = 320;
    image->explicit_height = 240;
    image->full_screen = 1;
    image->keep_aspect = 1;
    image->opaque = 0;

    auto* text = Add<CImageText>(list);
    text->kind = 1;
    // Quotes, a semicolon, CR LF, a markup tag, a trailing backslash and non-ASCII UTF-8 bytes,
    // all characters a text format could mistake for its own syntax.
    text->text =
        "Hello, world; \"quoted\"\r\nÜberschrift \xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 <br> \\";
    text->font = LogFont{};
    text->font.SetFaceName("DejaVu Sans");
    text->font.height = -24;
    text->font.weight = 700;
    text->font.italic = 1;
    text->font.underline = 1;
    text->font.char_set = 204;
    text->text_colour = MakeRgb(255, 0, 128);
    text->background_colour = MakeRgb(1, 2, 3);
    text->opaque = 1;
    text->justification = kJustifyCentre;

    auto* wave = Add<CMedia>(list);
    wave->display_name = "tone.wav";
    wave->data = Bytes("RIFF....WAVE");
    wave->kind = kMediaWave;

    auto* flash = Add<CMedia>(list);
    flash->display_name = "intro.swf";
    flash->data = Bytes("FWS\x06");
    flash->kind = kMediaFlash;

    auto* show = Add<CShow>(list);
    Target(show, image);
    auto& sd = show->param.display;
    sd.start_x_mode = kPosAbsolute, sd.start_y_mode = kPosCentre, sd.start_x = 12, sd.start_y = -5;
    sd.end_x_mode = sd.end_y_mode = kPosAbsolute, sd.end_x = sd.end_y = 0;
    sd.effect = 17, sd.effect_speed = 250, sd.restore_after_hide = 0, sd.letter_speed = 2000;
    // With start 12, -5 and end 0, 0: end_x 0 < 12 gives step_x -1, end_y 0 is not below -5 so
    // step_y is 1, and 12 != 0 gives main_axis 0.
    Fix(sd);

    auto* show_text = Add<CShow>(list);
    Target(show_text, text);
    auto& td = show_text->param.display;
    td.start_x_mode = kPosRandom, td.start_y_mode = kPosRandomPreserve;
    td.end_x_mode = td.end_y_mode = kPosAbsolute, td.end_x = td.end_y = 0;
    td.letter_by_letter = 1, td.letter_speed = 150;
    Fix(td);

    auto* move = Add<CMove>(list);
    Target(move, text);
    auto& md = move->param.display;
    md.start_x_mode = kPosLeftTop, md.start_y_mode = kPosLeftTop;
    md.end_x_mode = kPosRightBottom, md.end_y_mode = kPosAbsolute;
    md.start_x = 0, md.start_y = 0, md.end_x = 700, md.end_y = 300;
    Fix(md);
    // Overwrites what Fix derived (step_x 1, step_y 1, main_axis 0 for 0,0 to 700,300), so the
    // move carries step sizes and an axis of its own.
    md.step_x = 4, md.step_y = 1, md.main_axis = 1, md.move_speed = 1500, md.keep_background = 0;

    auto* wait = Add<CWait>(list);
    wait->param.milliseconds = 2500;

    auto* hide = Add<CHide>(list);
    Target(hide, image);
    auto& hd = hide->param.display;
    hd.start_x_mode = hd.start_y_mode = hd.end_x_mode = hd.end_y_mode = kPosAbsolute;
    Fix(hd);

    // CRepeat and the CUntil with count 3 further down enclose the random wait and the line.
    Add<CRepeat>(list);
    auto* random_wait = Add<CWait>(list);
    random_wait->param.random = 1;
    random_wait->param.milliseconds = 120;

    auto* line = Add<CLine>(list);
    line->display.start_x_mode = kPosAbsolute, line->display.end_y_mode = kPosAbsolute;
    line->display.start_x = 10, line->display.start_y = 20, line->display.end_x = 630,
    line->display.end_y = 470;
    Fix(line->display);
    line->width = 3, line->pen_style = kPenDash;
    line->colour.colour = MakeRgb(0, 255, 0);

    auto* until = Add<CUntil>(list);
    until->param.count = 3;

    auto* play = Add<CPlay>(list);
    Target(play, wave);
    play->param.wait.count = 2, play->param.wait.wait = 1, play->param.wait.loop = 0;
    play->param.wait.x = 5, play->param.wait.y = 6, play->param.wait.width = 100,
    play->param.wait.height = 80;
    play->param.wait.timed_milliseconds = -1;

    auto* stop = Add<CStop>(list);
    Target(stop, wave);

    auto* play_flash = Add<CPlay>(list);
    Target(play_flash, flash);
    auto& fw = play_flash->param.wait;
    fw.wait = 0, fw.loop = 1, fw.infinite = 1, fw.x_mode = 1, fw.y_mode = 1;
    fw.width = 400, fw.height = 300, fw.timed = 1, fw.timed_milliseconds = 4000;

    auto* stop_flash = Add<CStop>(list);
    Target(stop_flash, flash);

    auto* cls_random = Add<CCls>(list);
    cls_random->param.random = 1;

    auto* comment = Add<CComment>(list);
    comment->text = "Note, with; punctuation\r\nand a second line <br>";

    auto* url = Add<CUrl>(list);
    url->url = "https://example.com/exit?page=2";
    url->key_mode = kUrlKeyF12;

    auto* page = Add<CShowHtml>(list);
    page->name = "news.html";
    page->data = Bytes("<html><body>News</body></html>");
    Fix(page->display);
    page->display.effect_speed = 0, page->display.letter_speed = 0, page->display.restore_after_hide = 0;

    auto* web = Add<CShowHtml>(list);
    web->is_url = 1;
    web->fullscreen = 1;
    web->name = "http://example.com/live";
    Fix(web->display);
    web->display.effect_speed = 0, web->display.letter_speed = 0, web->display.restore_after_hide = 0;

    auto* hide_html = Add<CHideHtml>(list);
    hide_html->restore_background = 0;
    // A second CHideHtml left at its defaults, beside the one with restore_background 0.
    Add<CHideHtml>(list);
}

// Fixed values that the golden files depend on; only the output folder and the version_400 flag
// vary between calls.
InternetMakeSettings InternetFixtureSettings(const std::string& folder, bool version_400) {
    InternetMakeSettings s;
    s.url = "www.example.com/saver/promo.html";
    s.local_folder = folder;
    s.scr_file_name = "/home/user/promo.scr";
    s.rename_output = true;
    s.version_400 = version_400;
    s.interval_type = 1;
    s.interval_value = 6;
    return s;
}

// Returns an empty string when mkdtemp fails, so callers have to check before writing into it; an
// unset or empty TMPDIR means /tmp.
std::string MakeTempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/skenvara-internet-XXXXXX";
    if (!mkdtemp(templ.data())) return {};
    return templ;
}

}  // namespace skenvara::test

/*
 * Builds the sample command list and the media it embeds: a gradient BMP, a bell-like WAV chime
 * and a JPEG whose header claims more pixels than its scan holds. Put16 and Put32 copy a value's
 * bytes into a buffer at a given offset, in the host's byte order. Add appends a command and keeps
 * a raw pointer to it. Link uses that pointer to tie a later command to its target, so every
 * target is appended before the commands that refer to it.
 */
#include "tools/scene/sample_scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/commands/html_commands.h"
#include "engine/commands/image_text.h"
#include "engine/commands/media.h"
#include "engine/commands/object_commands.h"
#include "engine/commands/simple_commands.h"
#include "engine/scene/scene_text.h"
#include "platform/imaging/jpeg_codec.h"

namespace skenvara {
namespace {

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    std::memcpy(b.data() + at, &v, 2);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    std::memcpy(b.data() + at, &v, 4);
}

// The raw pointer is taken before the move, because c is empty once the list has it.
template <class T>
T* Add(CCommandList& list, std::unique_ptr<T> c) {
    T* raw = c.get();
    list.Append(std::move(c));
    return raw;
}

// Both sides are set: the command names its target, and the target records the command among its
// dependents.
template <class T>
void Link(T* command, CCommand* target) {
    command->SetTarget(target);
    target->AddDependent(command);
}

}  // namespace

std::vector<uint8_t> MakeSampleBmp(int width, int height) {
    // BMP rows are padded to a multiple of 4 bytes: width 5 gives 15 bytes, (15 + 3) & ~3 = 16;
    // width 64 gives 192, already aligned.
    const size_t row = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
    // 54 bytes are the 14-byte file header plus the 40-byte info header; 64 x 48 gives 54 + 192 *
    // 48 = 9270 bytes.
    const size_t size = 54 + row * static_cast<size_t>(height);
    std::vector<uint8_t> b(size, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<uint32_t>(size));
    Put32(b, 10, 54);
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<uint32_t>(width));
    // A positive height makes the rows bottom-up, so y = 0 is the picture's bottom row.
    Put32(b, 22, static_cast<uint32_t>(height));
    Put16(b, 26, 1);
    Put16(b, 28, 24);
    Put32(b, 34, static_cast<uint32_t>(row * static_cast<size_t>(height)));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = b.data() + 54 + static_cast<size_t>(y) * row + static_cast<size_t>(x) * 3;
            // Pixels are stored blue, green, red; the divisor maps x from 0..width-1 onto 0..255,
            // and a width of 1 uses 1 to avoid dividing by zero.
            p[0] = static_cast<uint8_t>(255 * x / (width > 1 ? width - 1 : 1));    // blue
            p[1] = static_cast<uint8_t>(255 * y / (height > 1 ? height - 1 : 1));  // green
            p[2] = 0x80;
        }
    return b;
}

std::vector<uint8_t> MakeSampleChime() {
    constexpr int kRate = 22050;
    // 22050 * 6 / 10 = 13230 frames, 0.6 s.
    constexpr int kFrames = kRate * 6 / 10;
    // A struck bell: a note with two partials above it that are not its harmonics, each dying away at
    // its own pace; an attack of 2 ms and a release of 20 ms keep its ends from clicking.
    struct Partial {
        double hz, weight, decay_per_second;
    } constexpr kPartials[] = {{880.0, 1.0, 5.0}, {2420.0, 0.45, 9.0}, {4330.0, 0.2, 14.0}};
    std::vector<double> wave(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        const double t = double(i) / kRate;
        double v = 0;
        for (const Partial& p : kPartials)
            v += p.weight * std::exp(-p.decay_per_second * t) * std::sin(2 * M_PI * p.hz * t);
        const double left = double(kFrames - i) / kRate;
        // The envelope is the smallest of 1, the attack ramp (reaching 1 at 2 ms, about 44 frames)
        // and the release ramp (falling to 0 over the last 20 ms).
        wave[size_t(i)] = v * std::min({1.0, t / 0.002, left / 0.02});
    }
    // Half of full scale (-6 dBFS) at its loudest, the level at which the other sounds play.
    double peak = 0;
    for (double v : wave) peak = std::max(peak, std::abs(v));
    const size_t data_bytes = wave.size() * 2;
    std::vector<uint8_t> b(44 + data_bytes, 0);
    std::memcpy(b.data(), "RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes: 44 + data - 8.
    Put32(b, 4, static_cast<uint32_t>(36 + data_bytes));
    std::memcpy(b.data() + 8, "WAVEfmt ", 8);
    Put32(b, 16, 16);
    Put16(b, 20, 1);  // PCM
    Put16(b, 22, 1);  // mono
    Put32(b, 24, kRate);
    // Bytes per second are rate x 1 channel x 2 bytes, and each block is 2 bytes.
    Put32(b, 28, kRate * 2);
    Put16(b, 32, 2);
    Put16(b, 34, 16);
    std::memcpy(b.data() + 36, "data", 4);
    Put32(b, 40, static_cast<uint32_t>(data_bytes));
    for (size_t i = 0; i < wave.size(); ++i)
        Put16(b, 44 + 2 * i,
              static_cast<uint16_t>(static_cast<int16_t>(std::lround(wave[i] / peak * 16384))));
    return b;
}

// Commands go into the list in playing order. title_raw, picture_raw and media_raw each point at a
// command appended earlier than the show, hide, move, play or stop commands linked to it.
void BuildSampleScene(CCommandList& list) {
    auto cls = std::make_unique<CCls>();
    cls->param.colour = MakeRgb(0, 0, 64);
    Add(list, std::move(cls));

    auto comment = std::make_unique<CComment>();
    comment->text = "Sample scene: a greeting, a picture and a short show";
    Add(list, std::move(comment));

    auto title = std::make_unique<CImageText>();
    title->kind = 1;
    title->text = "Hello from Skenvara\r\nA second line";
    title->text_colour = MakeRgb(255, 255, 0);
    title->background_colour = MakeRgb(0, 0, 64);
    title->opaque = 0;
    title->font.height = -32;
    title->font.weight = 700;
    title->font.SetFaceName("Arial");
    title->justification = kJustifyCentre;
    CImageText* title_raw = Add(list, std::move(title));

    auto picture = std::make_unique<CImageText>();
    picture->kind = 0;
    const std::vector<uint8_t> bmp = MakeSampleBmp(64, 48);
    picture->image.assign(bmp.begin(), bmp.end());
    picture->display_name = "gradient.bmp";
    CImageText* picture_raw = Add(list, std::move(picture));

    auto show_title = std::make_unique<CShow>();
    show_title->label.text = "greeting";
    show_title->param.display.start_y_mode = kPosLeftTop;
    show_title->param.display.effect = 21;
    show_title->param.display.effect_speed = 800;
    Link(Add(list, std::move(show_title)), title_raw);

    Add(list, std::make_unique<CRepeat>());

    auto show_picture = std::make_unique<CShow>();
    show_picture->param.display.start_x_mode = kPosRandomPreserve;
    show_picture->param.display.start_y_mode = kPosRandomPreserve;
    show_picture->param.display.effect = 3;
    Link(Add(list, std::move(show_picture)), picture_raw);

    auto wait = std::make_unique<CWait>();
    wait->param.milliseconds = 1500;
    Add(list, std::move(wait));

    Link(Add(list, std::make_unique<CHide>()), picture_raw);

    auto move = std::make_unique<CMove>();
    move->param.display.start_x_mode = kPosLeftTop;
    move->param.display.end_x_mode = kPosRightBottom;
    move->param.display.step_x = 4;
    move->param.display.move_speed = 99000;
    Link(Add(list, std::move(move)), picture_raw);

    auto hide = std::make_unique<CHide>();
    Link(Add(list, std::move(hide)), picture_raw);

    auto line = std::make_unique<CLine>();
    line->colour.random = 1;
    line->pen_style = kPenDash;
    Add(list, std::move(line));

    auto until = std::make_unique<CUntil>();
    until->param.count = 3;
    Add(list, std::move(until));

    auto media = std::make_unique<CMedia>();
    media->display_name = "chime.wav";
    media->kind = kMediaWave;
    const std::vector<uint8_t> chime = MakeSampleChime();
    media->data.assign(chime.begin(), chime.end());
    CMedia* media_raw = Add(list, std::move(media));

    auto play = std::make_unique<CPlay>();
    play->param.wait.wait = 0;
    Link(Add(list, std::move(play)), media_raw);

    auto url = std::make_unique<CUrl>();
    url->url = "https://example.org/";
    url->key_mode = kUrlKeyF12;
    Add(list, std::move(url));

    auto html = std::make_unique<CShowHtml>();
    html->is_url = 1;
    html->name = "https://example.org/news.html";
    Add(list, std::move(html));

    auto wait_html = std::make_unique<CWait>();
    wait_html->param.random = 1;
    Add(list, std::move(wait_html));

    Add(list, std::make_unique<CHideHtml>());

    auto stop = std::make_unique<CStop>();
    Link(Add(list, std::move(stop)), media_raw);

    auto hide_title = std::make_unique<CHide>();
    Link(Add(list, std::move(hide_title)), title_raw);

    // Runs last, over the list once every command is in it.
    IndentCommands(list, 2);
}

// Encodes an 8 x 8 picture and patches its SOF0 height and width to side, big-endian; side 1000
// becomes bytes 0x03 0xE8, and only the low 16 bits of side are kept. The file is then cut just
// after the SOS header and ended with the EOI marker FF D9, so no entropy data follows.
std::vector<uint8_t> MakeClaimingJpeg(int side) {
    PixelImage grey;
    std::vector<uint8_t> file;
    if (!AllocatePixels(grey, 8, 8, 24) || !EncodeJpeg(grey.View(), {}, file)) return {};
    // The search starts after the two-byte SOI marker, so 0 can only mean "not found".
    auto find = [&](uint8_t marker) {
        for (size_t i = 2; i + 3 < file.size(); ++i)
            if (file[i] == 0xFF && file[i + 1] == marker) return i;
        return size_t{0};
    };
    const size_t frame = find(0xC0);  // SOF0: length, precision, height, width
    const size_t scan = find(0xDA);   // SOS: the entropy data follows its header
    if (frame == 0 || scan == 0) return {};
    file[frame + 5] = uint8_t(side >> 8), file[frame + 6] = uint8_t(side);
    file[frame + 7] = uint8_t(side >> 8), file[frame + 8] = uint8_t(side);
    // The SOS length field counts its own two bytes and the header, so scan + 2 + length is the
    // first byte after the header.
    file.resize(scan + 2 + (size_t(file[scan + 2]) << 8 | file[scan + 3]));
    file.push_back(0xFF);
    file.push_back(0xD9);
    return file;
}

}  // namespace skenvara

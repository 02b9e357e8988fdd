// Opening a dialog, from construction to shown on the offscreen platform: the Image/Text dialog on a
// 4000 x 3000 JPEG and the Show dialog on a scene of 2,000 objects, each against the same dialog with no
// picture or no objects, the two alternating round by round (ten opens a round), one line each. Opening
// draws thumbnails and names only; nothing is decoded. Then where the time goes, against the Line dialog
// (Google Benchmark). Run with QT_QPA_PLATFORM=offscreen (set here when unset):
//   dialog_open_bench [ROUNDS] [--benchmark_filter=...]      (default 9 rounds)
// Goals: each within 1.5x of the same dialog empty.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

#include "bench/paired.h"
#include "bench/qt_bench_main.h"
#include "builder/dialogs/objects/image_object_dialog.h"
#include "builder/dialogs/objects/line_dialog.h"
#include "builder/dialogs/objects/object_command_dialog.h"
#include "builder/profile/builder_profile.h"
#include "builder/profile/builder_services.h"
#include "engine/commands/image_text.h"
#include "engine/commands/object_commands.h"
#include "engine/model/command_list.h"
#include "platform/imaging/jpeg_codec.h"

namespace skenvara {
namespace {

// A w x h JPEG of a smooth gradient, as a photograph would be sized.
ByteBuffer MakeJpeg(int w, int h) {
    PixelImage image;
    image.width = w;
    image.height = h;
    image.pixels.resize(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = image.Row(y) + size_t(x) * 3;
            p[0] = uint8_t(x * 255 / w);
            p[1] = uint8_t(y * 255 / h);
            p[2] = uint8_t((x + y) & 0xFF);
        }
    std::vector<uint8_t> out;
    if (!EncodeJpeg(image.View(), {.quality = 90}, out)) std::abort();
    return ByteBuffer(out.begin(), out.end());
}

template <class Dialog>
void Open(Dialog& d) {
    d.show();
    QCoreApplication::processEvents();
    d.hide();
}

// A 4000 x 3000 picture with its thumbnail made, as a loaded scene has it.
void MakeBigPicture(CImageText& item) {
    item.image = MakeJpeg(4000, 3000);
    item.display_name = "photo.jpg";
    if (!item.MakeThumbnail()) std::abort();
}

// A scene of 2,000 pictures, and a Show of the last.
struct ObjectScene {
    CCommandList scene;
    CShow show;
    ObjectScene() {
        CImageText model;
        model.image = MakeJpeg(320, 240);
        if (!model.MakeThumbnail()) std::abort();
        CImageText* last = nullptr;
        for (int i = 0; i < 2000; ++i) {
            auto item = std::make_unique<CImageText>();
            item->CopyFrom(model);
            item->display_name = "picture" + std::to_string(i) + ".jpg";
            last = static_cast<CImageText*>(scene.Append(std::move(item)));
        }
        show.param.target = last;
    }
    EditScene edit() {
        return EditScene{&scene, [this](std::unique_ptr<CCommand> c) { scene.Append(std::move(c)); }};
    }
};

// Seconds per open of the dialog that `make` makes, over ten opens.
template <class Make>
double PerOpen(Make make) {
    constexpr int kOpens = 10;
    const auto start = bench::Clock::now();
    for (int i = 0; i < kOpens; ++i) {
        auto d = make();
        Open(*d);
    }
    return bench::SecondsSince(start) / kOpens;
}

// Each dialog with its content against the same dialog empty: what the picture and the objects add to
// the opening, apart from the dialog's size and controls.
void CompareOpens(int rounds) {
    BuilderServices services(BuilderConfigRoot());
    CImageText item, empty_item;
    MakeBigPicture(item);
    const bench::Paired image = bench::RunPaired(
        rounds, bench::RatioKind::Time,
        [&] { return PerOpen([&] { return std::make_unique<CImageObjectDlg>(services, item); }); },
        [&] { return PerOpen([&] { return std::make_unique<CImageObjectDlg>(services, empty_item); }); });
    bench::PrintPaired("open the Image/Text dialog on a 4000x3000 JPEG", "on no picture", image, "<= 1.5");
    ObjectScene objects;
    const EditScene edit = objects.edit();
    CCommandList no_scene;
    CShow no_show;
    const EditScene no_edit{&no_scene, [&](std::unique_ptr<CCommand> c) { no_scene.Append(std::move(c)); }};
    const bench::Paired show = bench::RunPaired(
        rounds, bench::RatioKind::Time,
        [&] {
            return PerOpen([&] {
                return std::make_unique<CObjectCommandDlg>(services, objects.show.param, objects.show, edit);
            });
        },
        [&] {
            return PerOpen([&] {
                return std::make_unique<CObjectCommandDlg>(services, no_show.param, no_show, no_edit);
            });
        });
    bench::PrintPaired("open the Show dialog on a scene of 2,000 pictures", "on a scene of none", show,
                       "<= 1.5");
}

// The yardstick for "nothing decoded": what decoding the same JPEG into its thumbnail costs.
void BM_ThumbnailOf4000x3000(benchmark::State& state) {
    CImageText item;
    item.image = MakeJpeg(4000, 3000);
    for (auto _ : state)
        if (!item.MakeThumbnail()) std::abort();
}
BENCHMARK(BM_ThumbnailOf4000x3000)->Unit(benchmark::kMillisecond);

// What the Image/Text dialog's own copy of the item costs: the whole JPEG is copied at every open, and
// the copy is what the 4000 x 3000 open costs beyond the empty one.
void BM_CopyImageText4000x3000(benchmark::State& state) {
    CImageText item;
    item.image = MakeJpeg(4000, 3000);
    if (!item.MakeThumbnail()) std::abort();
    for (auto _ : state) {
        CImageText copy;
        copy.CopyFrom(item);
        benchmark::DoNotOptimize(copy.image.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(item.image.size()));
}
BENCHMARK(BM_CopyImageText4000x3000)->Unit(benchmark::kMillisecond);

// Where the opening time goes, for the Image/Text dialog against the Line dialog: making and destroying
// the dialog without showing it, and painting the whole of an open dialog again (the area its controls
// cover, as the first expose paints it).
template <class Make>
void Build(benchmark::State& state, Make make) {
    for (auto _ : state) {
        auto d = make();
        benchmark::DoNotOptimize(d.get());
    }
}

template <class Make>
void Paint(benchmark::State& state, Make make) {
    auto d = make();
    d->show();
    QCoreApplication::processEvents();
    for (auto _ : state) d->repaint();
    state.counters["pixels"] = double(d->width()) * d->height();
}

void BM_BuildLineDialog(benchmark::State& state) {
    BuilderServices services(BuilderConfigRoot());
    CLine line;
    Build(state, [&] { return std::make_unique<CLineDlg>(services, line); });
}
BENCHMARK(BM_BuildLineDialog)->Unit(benchmark::kMillisecond);

void BM_BuildImageDialogEmpty(benchmark::State& state) {
    BuilderServices services(BuilderConfigRoot());
    CImageText item;
    Build(state, [&] { return std::make_unique<CImageObjectDlg>(services, item); });
}
BENCHMARK(BM_BuildImageDialogEmpty)->Unit(benchmark::kMillisecond);

void BM_PaintLineDialog(benchmark::State& state) {
    BuilderServices services(BuilderConfigRoot());
    CLine line;
    Paint(state, [&] { return std::make_unique<CLineDlg>(services, line); });
}
BENCHMARK(BM_PaintLineDialog)->Unit(benchmark::kMillisecond);

void BM_PaintImageDialogEmpty(benchmark::State& state) {
    BuilderServices services(BuilderConfigRoot());
    CImageText item;
    Paint(state, [&] { return std::make_unique<CImageObjectDlg>(services, item); });
}
BENCHMARK(BM_PaintImageDialogEmpty)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace skenvara

int main(int argc, char** argv) {
    const int rounds = argc > 1 && argv[1][0] != '-' ? std::atoi(argv[1]) : 9;
    return skenvara::RunQtBenchmarks(argc, argv, [&] { skenvara::CompareOpens(rounds > 0 ? rounds : 9); });
}

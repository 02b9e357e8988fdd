// Opening a dialog, from construction to shown on the offscreen platform: the Image/Text dialog on a
// 4000 x 3000 JPEG and the Show dialog on a scene of 2,000 objects, against the Line dialog in the same
// run. Opening draws thumbnails and names only; nothing is decoded. Run with QT_QPA_PLATFORM=offscreen
// (set here when unset).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

#include "bench/qt_bench_main.h"
#include "builder/dialogs/objects/image_object_dialog.h"
#include "builder/dialogs/objects/line_dialog.h"
#include "builder/dialogs/objects/object_command_dialog.h"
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

void BM_OpenLineDialog(benchmark::State& state) {
    CLine line;
    for (auto _ : state) {
        CLineDlg d(line);
        Open(d);
    }
}
BENCHMARK(BM_OpenLineDialog)->Unit(benchmark::kMillisecond);

void BM_OpenImageDialog4000x3000(benchmark::State& state) {
    CImageText item;
    item.image = MakeJpeg(4000, 3000);
    item.display_name = "photo.jpg";
    // As a loaded scene has it: the thumbnail is made once, when the scene is read.
    if (!item.MakeThumbnail()) std::abort();
    for (auto _ : state) {
        CImageObjectDlg d(item);
        Open(d);
    }
    state.counters["jpeg_bytes"] = double(item.image.size());
}
BENCHMARK(BM_OpenImageDialog4000x3000)->Unit(benchmark::kMillisecond);

void BM_OpenShowDialog2000Objects(benchmark::State& state) {
    CCommandList scene;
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
    CShow show;
    show.param.target = last;
    const EditScene edit{&scene, [&](std::unique_ptr<CCommand> c) { scene.Append(std::move(c)); }};
    for (auto _ : state) {
        CObjectCommandDlg d(show.param, show, edit);
        Open(d);
    }
}
BENCHMARK(BM_OpenShowDialog2000Objects)->Unit(benchmark::kMillisecond);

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

// The same dialogs with nothing in them: what their size and controls cost apart from the picture and the
// objects.
void BM_OpenImageDialogEmpty(benchmark::State& state) {
    CImageText item;
    for (auto _ : state) {
        CImageObjectDlg d(item);
        Open(d);
    }
}
BENCHMARK(BM_OpenImageDialogEmpty)->Unit(benchmark::kMillisecond);

void BM_OpenShowDialogNoObjects(benchmark::State& state) {
    CCommandList scene;
    CShow show;
    const EditScene edit{&scene, [&](std::unique_ptr<CCommand> c) { scene.Append(std::move(c)); }};
    for (auto _ : state) {
        CObjectCommandDlg d(show.param, show, edit);
        Open(d);
    }
}
BENCHMARK(BM_OpenShowDialogNoObjects)->Unit(benchmark::kMillisecond);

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
    CLine line;
    Build(state, [&] { return std::make_unique<CLineDlg>(line); });
}
BENCHMARK(BM_BuildLineDialog)->Unit(benchmark::kMillisecond);

void BM_BuildImageDialogEmpty(benchmark::State& state) {
    CImageText item;
    Build(state, [&] { return std::make_unique<CImageObjectDlg>(item); });
}
BENCHMARK(BM_BuildImageDialogEmpty)->Unit(benchmark::kMillisecond);

void BM_PaintLineDialog(benchmark::State& state) {
    CLine line;
    Paint(state, [&] { return std::make_unique<CLineDlg>(line); });
}
BENCHMARK(BM_PaintLineDialog)->Unit(benchmark::kMillisecond);

void BM_PaintImageDialogEmpty(benchmark::State& state) {
    CImageText item;
    Paint(state, [&] { return std::make_unique<CImageObjectDlg>(item); });
}
BENCHMARK(BM_PaintImageDialogEmpty)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace skenvara

int main(int argc, char** argv) {
    return skenvara::RunQtBenchmarks(argc, argv);
}

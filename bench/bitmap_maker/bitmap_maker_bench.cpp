// Text rendering costs of the bitmap maker: a font made again for each render (the faces stay cached),
// a text of a few lines rendered to pixels, and the same made into a bitmap as Draw does.
#include <benchmark/benchmark.h>

#include "engine/painting/bitmap_maker.h"
#include "platform/text/font.h"

namespace skenvara {
namespace {

TextStyle Style(int height) {
    TextStyle style;
    style.font.height = height;
    style.font.SetFaceName("Arial");
    style.text_colour = 0x000000;
    style.background_colour = 0xFFFFFF;
    return style;
}

constexpr std::string_view kText =
    "Welcome to the show\r\nA second line of the caption\r\nAnd a third, somewhat longer, line of text";

void BM_MakeFont(benchmark::State& state) {
    const LogFont font = Style(static_cast<int>(state.range(0))).font;
    for (auto _ : state) {
        Font made(font);
        benchmark::DoNotOptimize(made.Height());
    }
}
BENCHMARK(BM_MakeFont)->Arg(-11)->Arg(-48);

void BM_RenderText(benchmark::State& state) {
    const TextStyle style = Style(static_cast<int>(state.range(0)));
    CBitmapMaker maker;
    for (auto _ : state) benchmark::DoNotOptimize(maker.RenderText(style, kText));
    state.counters["width"] = maker.GetSize().cx;
    state.counters["height"] = maker.GetSize().cy;
}
BENCHMARK(BM_RenderText)->Arg(-11)->Arg(-48)->Arg(-200);

void BM_RenderTextToBitmap(benchmark::State& state) {
    const TextStyle style = Style(static_cast<int>(state.range(0)));
    CBitmapMaker maker;
    for (auto _ : state) {
        maker.RenderText(style, kText);
        benchmark::DoNotOptimize(maker.CreateBitmap(nullptr, 0, 0));
    }
}
BENCHMARK(BM_RenderTextToBitmap)->Arg(-11)->Arg(-48);

}  // namespace
}  // namespace skenvara
BENCHMARK_MAIN();

// The button file's costs, and the render of the largest design a file may hold: the
// size bounds the reader enforces are chosen so that this stays well under a second.

#include <benchmark/benchmark.h>

#include <string>

#include "core/buttondesign.h"
#include "core/buttonexporter.h"
#include "core/buttonfile.h"
#include "core/fonttextrenderer.h"

namespace {

using namespace tessaly;

ButtonDesign startupDesign() {
    ButtonDesign d;
    d.depth = 8;
    return d;
}

void BM_ButtonFileRead(benchmark::State& st) {
    const std::string bytes = ButtonFile::serialize(startupDesign(), true);
    for (auto _ : st) {
        ButtonDesign design;
        benchmark::DoNotOptimize(ButtonFile::read(bytes, design));
        benchmark::DoNotOptimize(design);
    }
}
BENCHMARK(BM_ButtonFileRead);

void BM_ButtonFileSerialize(benchmark::State& st) {
    const ButtonDesign design = startupDesign();
    for (auto _ : st) {
        benchmark::DoNotOptimize(ButtonFile::serialize(design, true));
    }
}
BENCHMARK(BM_ButtonFileSerialize);

// Normal and pressed look of a W x W button with a half-size bevel and the caption at
// its largest accepted size: Args({200}) is the slider maximum's order of size,
// Args({1000}) the largest a button file may hold.
void BM_RenderLargestFileDesign(benchmark::State& st) {
    const auto size = static_cast<uint32_t>(st.range(0));
    ButtonDesign design;
    design.buttonwidth = size;
    design.buttonheight = size;
    design.depth = static_cast<int32_t>(size / 2);
    design.buttontext = std::string(79, 'W');
    design.textwidth = ButtonFile::kMaxCaptionSize;
    design.textheight = ButtonFile::kMaxCaptionSize;
    FontTextRenderer text;
    ButtonExporter exporter(text);
    for (auto _ : st) {
        auto pictures = exporter.render(design, PictureFormat::Bitmap, true);
        benchmark::DoNotOptimize(pictures);
    }
}
BENCHMARK(BM_RenderLargestFileDesign)
    ->Arg(200)
    ->Arg(ButtonFile::kMaxButtonSize)
    ->Unit(benchmark::kMillisecond);

} // namespace

// The button file's costs, and the render of the largest design a file may hold: the
// button size bounds the reader enforces are chosen so that this stays well under a
// second, whatever caption size the file holds.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "core/export/buttonexporter.h"
#include "core/files/buttonfile.h"
#include "core/render/buttondesign.h"
#include "core/render/fonttextrenderer.h"

namespace {

using namespace tessaly;

void BM_ButtonFileRead(benchmark::State& st) {
    const std::string bytes = ButtonFile::serialize(ButtonDesign::startup(), true);
    for (auto _ : st) {
        ButtonDesign design;
        benchmark::DoNotOptimize(ButtonFile::read(bytes, design));
        benchmark::DoNotOptimize(design);
    }
}
BENCHMARK(BM_ButtonFileRead);

void BM_ButtonFileSerialize(benchmark::State& st) {
    const ButtonDesign design = ButtonDesign::startup();
    for (auto _ : st) {
        benchmark::DoNotOptimize(ButtonFile::serialize(design, true));
    }
}
BENCHMARK(BM_ButtonFileSerialize);

// Normal and pressed look of a W x W button with a half-size bevel and a 79-character
// caption whose width and height are both given by the second argument: Args({200, 1000})
// is the slider maximum's order of size, the 1000 x 1000 button the largest a button file
// may hold, and the caption sizes run to both ends of the 32 bits a file may hold (the
// caption renderer caps what it rasterises).
void BM_RenderLargestFileDesign(benchmark::State& st) {
    const auto size = static_cast<uint32_t>(st.range(0));
    const auto caption = static_cast<int32_t>(st.range(1));
    ButtonDesign design;
    design.buttonwidth = size;
    design.buttonheight = size;
    design.depth = static_cast<int32_t>(size / 2);
    design.buttontext = std::string(79, 'W');
    design.textwidth = caption;
    design.textheight = caption;
    FontTextRenderer text;
    ButtonExporter exporter(text);
    for (auto _ : st) {
        auto pictures = exporter.render(design, PictureFormat::Bitmap, true);
        benchmark::DoNotOptimize(pictures);
    }
}
BENCHMARK(BM_RenderLargestFileDesign)
    ->Args({200, 1000})
    ->Args({ButtonFile::kMaxButtonSize, 1000})
    ->Args({200, INT32_MAX})
    ->Args({200, INT32_MIN})
    ->Args({ButtonFile::kMaxButtonSize, INT32_MAX})
    ->Args({ButtonFile::kMaxButtonSize, INT32_MIN})
    ->Unit(benchmark::kMillisecond);

} // namespace

// Export of a button in-process: off-screen render, copy, encode, and (for the whole
// export) the file write through a temporary file with fsync.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/buttondesign.h"
#include "core/buttonexporter.h"
#include "core/exactmath.h"
#include "core/fonttextrenderer.h"
#include "core/options.h"

namespace {

using tessaly::ButtonDesign;
using tessaly::ButtonExporter;
using tessaly::PictureFormat;

// The design a normal start-up shows (80 x 50, depth 8, caption "text"), or 200 x 150.
ButtonDesign design(bool large) {
    ButtonDesign d;
    if (large) {
        d.buttonwidth = 200;
        d.buttonheight = 150;
    }
    d.depth = tessaly::depthFromPercent(d.buttonheight, 30);
    return d;
}

tessaly::FontTextRenderer& fonts() {
    static tessaly::FontTextRenderer renderer;
    return renderer;
}

std::string scratchDir() {
    static const std::string dir = [] {
        auto path = std::filesystem::temp_directory_path() / "tessaly-bench-export";
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return dir;
}

// args: format (0 JPEG, 1 bitmap), large (0 80 x 50, 1 200 x 150)
void BM_ExportFile(benchmark::State& state) {
    const auto format = state.range(0) == 0 ? PictureFormat::Jpeg : PictureFormat::Bitmap;
    const ButtonDesign d = design(state.range(1) != 0);
    ButtonExporter exporter(fonts());
    const std::string path = scratchDir() + "/button" + ButtonExporter::extension(format);
    for (auto _ : state) {
        auto result = exporter.exportFiles(d, tessaly::Options{}, format, path, {});
        benchmark::DoNotOptimize(result);
    }
    state.SetLabel(std::to_string(d.buttonwidth) + "x" + std::to_string(d.buttonheight) +
                   (format == PictureFormat::Jpeg ? " jpeg" : " bmp"));
}
BENCHMARK(BM_ExportFile)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

// The same without the file: render, copy and encode only.
void BM_RenderEncode(benchmark::State& state) {
    const auto format = state.range(0) == 0 ? PictureFormat::Jpeg : PictureFormat::Bitmap;
    const ButtonDesign d = design(state.range(1) != 0);
    ButtonExporter exporter(fonts());
    for (auto _ : state) {
        auto pictures = exporter.render(d, format, false);
        auto bytes = ButtonExporter::encode(pictures.normal, format, tessaly::Options{});
        benchmark::DoNotOptimize(bytes);
    }
    state.SetLabel(std::to_string(d.buttonwidth) + "x" + std::to_string(d.buttonheight) +
                   (format == PictureFormat::Jpeg ? " jpeg" : " bmp"));
}
BENCHMARK(BM_RenderEncode)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

} // namespace

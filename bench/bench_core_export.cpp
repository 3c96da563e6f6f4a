// Export of a button in-process: off-screen render, copy, encode, and (for the whole
// export) the file write through a temporary file with fsync; the same for button sets.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/base/exactmath.h"
#include "core/base/options.h"
#include "core/export/buttonexporter.h"
#include "core/render/buttondesign.h"
#include "core/render/fonttextrenderer.h"
#include "core/sets/setexport.h"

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

tessaly::SetExport::Request setRequest(tessaly::SetExport::Kind kind) {
    tessaly::SetExport::Request r;
    r.kind = kind;
    r.css = true;
    r.atlas = true;
    return r;
}

// A button set of the start-up design with all four states, CSS and atlas, rendered and
// encoded in memory. arg: 0 sprite sheet, 1 9-slice set.
void BM_SetPrepare(benchmark::State& state) {
    using tessaly::SetExport;
    const auto kind = state.range(0) == 0 ? SetExport::Kind::Sheet : SetExport::Kind::NineSlice;
    const ButtonDesign d = design(false);
    SetExport exporter(fonts());
    const SetExport::Request r = setRequest(kind);
    for (auto _ : state) {
        auto prepared = exporter.prepare(d, d, r, "set.png");
        benchmark::DoNotOptimize(prepared);
    }
    state.SetLabel(kind == SetExport::Kind::Sheet ? "sheet+css+atlas" : "9-slice+css+atlas");
}
BENCHMARK(BM_SetPrepare)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The sheet with its CSS and atlas written: three files, each through a temporary file
// with fsync. Wall time.
void BM_SetSheetFiles(benchmark::State& state) {
    using tessaly::SetExport;
    const ButtonDesign d = design(false);
    SetExport exporter(fonts());
    const SetExport::Request r = setRequest(SetExport::Kind::Sheet);
    const std::string output = scratchDir() + "/set.png";
    for (auto _ : state) {
        auto result = exporter.prepare(d, d, r, output).write();
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_SetSheetFiles)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

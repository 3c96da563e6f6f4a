// A button set in-process: the four-state sheet of one design with its CSS and atlas,
// rendered and encoded in memory, and the same with its files written durably.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "core/buttondesign.h"
#include "core/exactmath.h"
#include "core/fonttextrenderer.h"
#include "core/setexport.h"

namespace {

using tessaly::ButtonDesign;
using tessaly::SetExport;

// The design a normal start-up shows: 80 x 50, depth 8, caption "text".
ButtonDesign startupDesign() {
    ButtonDesign d;
    d.depth = tessaly::depthFromPercent(d.buttonheight, 30);
    return d;
}

tessaly::FontTextRenderer& fonts() {
    static tessaly::FontTextRenderer renderer;
    return renderer;
}

std::string scratchDir() {
    static const std::string dir = [] {
        auto path = std::filesystem::temp_directory_path() / "tessaly-bench-sets";
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return dir;
}

SetExport::Request request(SetExport::Kind kind) {
    SetExport::Request r;
    r.kind = kind;
    r.css = true;
    r.atlas = true;
    return r;
}

// arg: 0 sheet, 1 9-slice set; both with all four states, CSS and atlas.
void BM_SetPrepare(benchmark::State& state) {
    const auto kind = state.range(0) == 0 ? SetExport::Kind::Sheet : SetExport::Kind::NineSlice;
    const ButtonDesign d = startupDesign();
    SetExport exporter(fonts());
    const SetExport::Request r = request(kind);
    for (auto _ : state) {
        auto prepared = exporter.prepare(d, d, r, "set.png");
        benchmark::DoNotOptimize(prepared);
    }
    state.SetLabel(kind == SetExport::Kind::Sheet ? "sheet+css+atlas" : "9-slice+css+atlas");
}
BENCHMARK(BM_SetPrepare)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The sheet with CSS and atlas written: three files, each through a temporary file with fsync.
void BM_SetSheetFiles(benchmark::State& state) {
    const ButtonDesign d = startupDesign();
    SetExport exporter(fonts());
    const SetExport::Request r = request(SetExport::Kind::Sheet);
    const std::string output = scratchDir() + "/set.png";
    for (auto _ : state) {
        auto result = exporter.prepare(d, d, r, output).write();
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_SetSheetFiles)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

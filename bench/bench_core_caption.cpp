// Caption drawing with the real font rasteriser: the refresh a caption edit or a caption
// slider causes, and the text output alone.

#include <benchmark/benchmark.h>

#include "core/base/exactmath.h"
#include "core/render/buttonrenderer.h"
#include "core/render/designerstate.h"
#include "core/render/fonttextrenderer.h"
#include "core/render/logfont.h"
#include "core/render/surface.h"

namespace {

using namespace tessaly;

/// The designer after start-up: default design, depth from the start-up slider position.
struct StartedDesigner {
    DesignerState state;
    Surface surface;
    FontTextRenderer text;
    ButtonRenderer renderer{state.design, state.render, surface, text};

    StartedDesigner() {
        state.design.depth = depthFromPercent(state.design.buttonheight, 30);
        renderer.drawbutton(0);
    }
};

/// The default caption's logical font.
LogFont defaultCaptionFont() {
    const ButtonDesign d;
    LogFont f;
    f.height = d.textheight;
    f.width = d.textwidth;
    f.faceName = d.fontname;
    return f;
}

// redrawcaption alone with warm caches: what every keystroke in the caption box costs.
void BM_CaptionRedraw(benchmark::State& st) {
    StartedDesigner d;
    d.renderer.redrawcaption();
    for (auto _ : st) {
        d.renderer.redrawcaption();
        benchmark::DoNotOptimize(d.surface.data());
    }
}
BENCHMARK(BM_CaptionRedraw);

// textOut of the default caption "text" (Arial, cell 36, average width 10), warm.
void BM_CaptionTextOut(benchmark::State& st) {
    Surface surface;
    FontTextRenderer text;
    const LogFont font = defaultCaptionFont();
    text.textOut(surface, 230, 72, "text", font, Rgb{0, 0, 0}, Rgb{150, 150, 150});
    for (auto _ : st) {
        text.textOut(surface, 230, 72, "text", font, Rgb{0, 0, 0}, Rgb{150, 150, 150});
        benchmark::DoNotOptimize(surface.data());
    }
}
BENCHMARK(BM_CaptionTextOut);

// The height slider in Text mode: every step a size not drawn recently (the face stays
// open, the glyphs are hinted and rasterised again).
void BM_CaptionHeightSlider(benchmark::State& st) {
    StartedDesigner d;
    int32_t height = 2;
    for (auto _ : st) {
        d.state.design.textheight = height;
        height = height == 250 ? 2 : height + 1;
        d.renderer.redrawcaption();
        benchmark::DoNotOptimize(d.surface.data());
    }
}
BENCHMARK(BM_CaptionHeightSlider);

// The first caption of a fresh renderer: fontconfig set-up, face match, face load, glyphs.
void BM_CaptionFirstDraw(benchmark::State& st) {
    const LogFont font = defaultCaptionFont();
    Surface surface;
    for (auto _ : st) {
        FontTextRenderer text;
        text.textOut(surface, 230, 72, "text", font, Rgb{0, 0, 0}, Rgb{150, 150, 150});
        benchmark::DoNotOptimize(surface.data());
    }
}
BENCHMARK(BM_CaptionFirstDraw)->Unit(benchmark::kMillisecond);

} // namespace

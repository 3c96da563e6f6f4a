// Full renders of the button with its caption, as every slider move and press costs.

#include <benchmark/benchmark.h>

#include "core/base/exactmath.h"
#include "core/export/pngwriter.h"
#include "core/render/buttonrenderer.h"
#include "core/render/designerstate.h"
#include "core/render/fonttextrenderer.h"
#include "core/render/surface.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using namespace tessaly;

struct Designer {
    DesignerState state;
    Surface surface;
    FontTextRenderer text;
    ButtonRenderer renderer{state.design, state.render, surface, text};

    Designer(uint32_t width, uint32_t height, int32_t percent) {
        state.design.buttonwidth = width;
        state.design.buttonheight = height;
        state.design.depth = cappedDepthFromPercent(width, height, percent);
        renderer.drawbutton(0); // warms the font caches
    }
};

// drawbutton(0): clear the preview area, shade every pixel, draw the caption "text".
void BM_DrawButton(benchmark::State& st) {
    Designer d(static_cast<uint32_t>(st.range(0)), static_cast<uint32_t>(st.range(1)), 30);
    for (auto _ : st) {
        d.renderer.drawbutton(0);
        benchmark::DoNotOptimize(d.surface.data());
    }
}
BENCHMARK(BM_DrawButton)->Args({80, 50})->Args({200, 150})->Unit(benchmark::kMicrosecond);

// drawbutton(1): a colour change, erasing only the last button.
void BM_DrawButtonColour(benchmark::State& st) {
    Designer d(200, 150, 30);
    int32_t red = 0;
    for (auto _ : st) {
        d.state.design.red = red;
        red = (red + 1) & 0xFF;
        d.renderer.drawbutton(1);
        benchmark::DoNotOptimize(d.surface.data());
    }
}
BENCHMARK(BM_DrawButtonColour)->Unit(benchmark::kMicrosecond);

// drawbuttonpressed for 200 x 150: 201 x 151 pixels with the extra line.
void BM_DrawButtonPressed(benchmark::State& st) {
    Designer d(200, 150, 30);
    for (auto _ : st) {
        d.renderer.drawbuttonpressed();
        benchmark::DoNotOptimize(d.surface.data());
    }
}
BENCHMARK(BM_DrawButtonPressed)->Unit(benchmark::kMicrosecond);

// The deepest bevel the sliders allow (99 % of 150, capped at 100): most pixels shaded.
void BM_DrawButtonDeepBevel(benchmark::State& st) {
    Designer d(200, 150, 99);
    for (auto _ : st) {
        d.renderer.drawbutton(0);
        benchmark::DoNotOptimize(d.surface.data());
    }
}
BENCHMARK(BM_DrawButtonDeepBevel)->Unit(benchmark::kMicrosecond);

// drawbutton(0) for 200 x 150 with its caption and a 64 x 64 texture tiled over the face
// and bevel: the bevel formula runs per pixel on the texture's channels. The texture has
// 256 colours in no order. Argument 1: stretched instead of tiled (nothing repeats);
// argument 2: tiled, the pressed look.
void BM_DrawButtonTextured(benchmark::State& st) {
    Picture texture(64, 64);
    for (std::size_t i = 0; i < texture.rgb.size(); ++i) {
        texture.rgb[i] = static_cast<uint8_t>(i * 37 + 11);
    }
    const std::string path = "/tmp/tessaly-bench-texture.png";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << PngWriter::encode(texture);
    Designer d(200, 150, 30);
    d.state.design.texture = path;
    d.state.design.texturemode = st.range(0) == 1 ? TextureMode::Stretch : TextureMode::Tile;
    const bool pressed = st.range(0) == 2;
    d.renderer.drawbutton(0); // reads the texture into its cache
    for (auto _ : st) {
        pressed ? d.renderer.drawbuttonpressed() : d.renderer.drawbutton(0);
        benchmark::DoNotOptimize(d.surface.data());
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_DrawButtonTextured)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace

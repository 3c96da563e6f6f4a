// Captions of 20 characters in Latin, Arabic and Japanese drawn by the text renderer from
// the test font files (tests/data: Liberation Sans, then the Noto and Droid subsets as
// fallback), so the figures do not depend on the machine's fonts:
// - Warm: the same caption again (a slider step or a repaint);
// - Shaped: a different caption every time (40 rotations of the text, more than the
//   renderer keeps shaped), so each draw itemises, shapes and places the text again.
// The Latin cases also build against a renderer without shaping
// (-DTESSALY_BENCH_LATIN_ONLY), for figures side by side with it.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/render/fonttextrenderer.h"
#include "core/render/logfont.h"
#include "core/render/surface.h"

namespace {

using namespace tessaly;

const std::string kFonts = TESSALY_BENCH_FONTS;

std::vector<std::string> fontFiles() {
    std::vector<std::string> files{kFonts + "/LiberationSans-Regular.ttf"};
#ifndef TESSALY_BENCH_LATIN_ONLY
    for (const char* name : {"NotoSansArabic-Subset.ttf", "DroidSansFallback-Subset.ttf"}) {
        files.push_back(kFonts + "/fonts/" + name);
    }
#endif
    return files;
}

LogFont captionFont() {
    LogFont f;
    f.faceName = "Arial";
    f.height = 36;
    return f;
}

/// The 20 code points of text rotated by 0..39 places (UTF-8 split at code points).
std::vector<std::string> rotations(const std::string& text) {
    std::vector<std::string> chars;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) {
            ++n;
        }
        chars.push_back(text.substr(i, n));
        i += n;
    }
    std::vector<std::string> out;
    for (std::size_t r = 0; r < 40; ++r) {
        std::string s;
        for (std::size_t k = 0; k < chars.size(); ++k) {
            s += chars[(k + r) % chars.size()];
        }
        out.push_back(s);
    }
    return out;
}

void warm(benchmark::State& st, const std::string& text) {
    FontTextRenderer renderer(fontFiles());
    Surface surface(Rect{0, 0, 700, 60}, Rgb{150, 150, 150});
    const LogFont font = captionFont();
    renderer.textOut(surface, 4, 4, text, font, Rgb{0, 0, 0}, Rgb{200, 200, 200});
    for (auto _ : st) {
        renderer.textOut(surface, 4, 4, text, font, Rgb{0, 0, 0}, Rgb{200, 200, 200});
        benchmark::DoNotOptimize(surface.data());
    }
}

void shaped(benchmark::State& st, const std::string& text) {
    FontTextRenderer renderer(fontFiles());
    Surface surface(Rect{0, 0, 700, 60}, Rgb{150, 150, 150});
    const LogFont font = captionFont();
    const std::vector<std::string> texts = rotations(text);
    for (const std::string& t : texts) {
        renderer.textOut(surface, 4, 4, t, font, Rgb{0, 0, 0}, Rgb{200, 200, 200});
    }
    std::size_t i = 0;
    for (auto _ : st) {
        renderer.textOut(surface, 4, 4, texts[i], font, Rgb{0, 0, 0}, Rgb{200, 200, 200});
        i = (i + 1) % texts.size();
        benchmark::DoNotOptimize(surface.data());
    }
}

const std::string kLatin = "Settings and Options"; // 20 characters
BENCHMARK_CAPTURE(warm, Latin20, kLatin);
BENCHMARK_CAPTURE(shaped, Latin20, kLatin);
#ifndef TESSALY_BENCH_LATIN_ONLY
// 20 code points each: Arabic words with spaces, Japanese kanji and katakana.
const std::string kArabic = "\u0645\u0631\u062D\u0628\u0627 \u0634\u0631\u0627\u0621 "
                            "\u062D\u0641\u0638 \u0645\u0631\u062D\u0628\u0627";
const std::string kJapanese = "\u8CFC\u5165\u8A2D\u5B9A\u30DC\u30BF\u30F3\u4FDD\u5B58\u65E5"
                              "\u672C\u8A9E\u6F22\u5B57\u76F4\u9AA8\u8CFC\u5165\u8A2D\u5B9A";
BENCHMARK_CAPTURE(warm, Arabic20, kArabic);
BENCHMARK_CAPTURE(shaped, Arabic20, kArabic);
BENCHMARK_CAPTURE(warm, Japanese20, kJapanese);
BENCHMARK_CAPTURE(shaped, Japanese20, kJapanese);
#endif

} // namespace

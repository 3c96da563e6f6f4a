// tessaly-pictures: draws the pictures and icons the designer ships, with the program's
// own bevel shader and a seeded cloud texture, and writes them as PNG files.
//
//   tessaly-pictures <dir>          writes every file into <dir>
//   tessaly-pictures --check <dir>  compares the files in <dir> pixel by pixel with what
//                                   this build would draw; exit code 1 on any difference
//
// Everything is deterministic: the noise is an integer hash of the lattice point and a
// fixed seed, so the same source always gives the same pixels.

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/base/rgb.h"
#include "core/render/bevelshader.h"
#include "core/render/buttondesign.h"

namespace {

using tessaly::BevelShader;
using tessaly::ButtonDesign;

// A picture being drawn: 0xAARRGGBB per pixel, row by row.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> px;

    Picture(int w, int h, uint32_t fill = 0xFF000000u)
        : width(w), height(h), px(static_cast<std::size_t>(w) * h, fill) {}

    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    uint32_t get(int x, int y) const { return px[static_cast<std::size_t>(y) * width + x]; }
    void set(int x, int y, uint32_t v) {
        if (inside(x, y)) {
            px[static_cast<std::size_t>(y) * width + x] = v;
        }
    }
    void fill(int x, int y, int w, int h, uint32_t v) {
        for (int j = y; j < y + h; ++j) {
            for (int i = x; i < x + w; ++i) {
                set(i, j, v);
            }
        }
    }
};

constexpr uint32_t rgb(int r, int g, int b) {
    return 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}
int chR(uint32_t v) {
    return int((v >> 16) & 0xFF);
}
int chG(uint32_t v) {
    return int((v >> 8) & 0xFF);
}
int chB(uint32_t v) {
    return int(v & 0xFF);
}

// Channel-wise blend a + (b - a) * t, t in 0..1, rounded to the nearest integer.
uint32_t mix(uint32_t a, uint32_t b, double t) {
    auto one = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return rgb(one(chR(a), chR(b)), one(chG(a), chG(b)), one(chB(a), chB(b)));
}

// --- Cloud texture -------------------------------------------------------------------

// Integer hash of a lattice point (a 32-bit finaliser); gives 0..1.
double lattice(uint32_t seed, int32_t x, int32_t y) {
    uint32_t h = seed ^ (uint32_t(x) * 0x27d4eb2dU) ^ (uint32_t(y) * 0x165667b1U);
    h ^= h >> 15;
    h *= 0x85ebca6bU;
    h ^= h >> 13;
    h *= 0xc2b2ae35U;
    h ^= h >> 16;
    return double(h) / 4294967295.0;
}

double smooth(double t) {
    return t * t * (3.0 - 2.0 * t);
}

// Value noise: bilinear interpolation of lattice values with a smoothed weight. 0..1.
double valueNoise(uint32_t seed, double x, double y) {
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const auto ix = int32_t(fx);
    const auto iy = int32_t(fy);
    const double tx = smooth(x - fx);
    const double ty = smooth(y - fy);
    const double a = lattice(seed, ix, iy);
    const double b = lattice(seed, ix + 1, iy);
    const double c = lattice(seed, ix, iy + 1);
    const double d = lattice(seed, ix + 1, iy + 1);
    const double top = a + (b - a) * tx;
    const double bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

// Five octaves of value noise, each twice as fine and half as strong. 0..1.
double clouds(uint32_t seed, double x, double y) {
    double sum = 0.0;
    double weight = 0.5;
    double total = 0.0;
    for (int octave = 0; octave < 5; ++octave) {
        sum += weight * valueNoise(seed + uint32_t(octave) * 1013U, x, y);
        total += weight;
        x *= 2.0;
        y *= 2.0;
        weight *= 0.5;
    }
    return sum / total;
}

// Blue sky with white clouds: a vertical gradient from deep to light blue, lightened
// towards white where the noise is high. Red < green < blue everywhere, so no pixel of
// the backdrop can be the magenta transparency key.
void cloudBackdrop(Picture& p, uint32_t seed, double scale, uint32_t skyTop, uint32_t skyBottom) {
    const uint32_t cloud = rgb(232, 238, 250);
    for (int y = 0; y < p.height; ++y) {
        const uint32_t sky = mix(skyTop, skyBottom, double(y) / double(p.height - 1));
        for (int x = 0; x < p.width; ++x) {
            const double n = clouds(seed, x / scale, y / scale);
            const double t = std::clamp((n - 0.42) / 0.36, 0.0, 1.0);
            p.set(x, y, mix(sky, cloud, smooth(t) * 0.9));
        }
    }
}

// Lightens a rectangle towards white by the fraction t, keeping the clouds visible; the
// effect fades out over the outer six pixels so the band has soft edges.
void haze(Picture& p, int x, int y, int w, int h, double t) {
    for (int j = y; j < y + h; ++j) {
        for (int i = x; i < x + w; ++i) {
            const int edge = std::min({i - x, x + w - 1 - i, j - y, y + h - 1 - j});
            const double fade = std::min(1.0, (edge + 1) / 6.0);
            if (p.inside(i, j)) {
                p.set(i, j, mix(p.get(i, j), rgb(255, 255, 255), t * fade));
            }
        }
    }
}

// --- Bevelled shapes with the program's shader ---------------------------------------

ButtonDesign design(int w, int h, uint32_t colour, int depth, int light) {
    ButtonDesign d;
    d.buttonwidth = uint32_t(w);
    d.buttonheight = uint32_t(h);
    d.red = chR(colour);
    d.green = chG(colour);
    d.blue = chB(colour);
    d.depth = depth;
    d.light = light;
    return d;
}

// Shades a w x h button at (x, y) in the raised look, exactly as the preview does:
// pixel (c, r), 1-based, from its edge distance and light offset. A texture function,
// when given, scales each pixel's channels (1.0 keeps them).
void raised(Picture& p, int x, int y, int w, int h, uint32_t colour, int depth, int light,
            const std::function<double(int, int)>& texture = nullptr) {
    const ButtonDesign d = design(w, h, colour, depth, light);
    const BevelShader shader(d, BevelShader::Look::Normal, uint32_t(std::max(w, h)));
    const int32_t lit = tessaly::lightOffset(d);
    for (int c = 1; c <= w; ++c) {
        for (int r = 1; r <= h; ++r) {
            const tessaly::EdgeDistance e =
                tessaly::edgedistance(c, r, uint32_t(w), uint32_t(h), lit);
            uint32_t v = shader.colour(e.edgedist, e.lightoffset != 0);
            if (texture) {
                v = mix(rgb(0, 0, 0), v, texture(c, r));
            }
            p.set(x + c - 1, y + r - 1, v);
        }
    }
}

// The pressed look of a w x h button whose rectangle starts at (x, y): the pattern is
// mirrored through the centre, so the lit bevels fall to the right and bottom, and the
// extra line of edge distance 0 lies along the left and top (one column and row outside
// the rectangle for even sizes, as in the preview).
void sunken(Picture& p, int x, int y, int w, int h, uint32_t colour, int depth, int light) {
    const ButtonDesign d = design(w, h, colour, depth, light);
    const BevelShader shader(d, BevelShader::Look::Pressed, uint32_t(std::max(w, h)) + 1);
    const int32_t lit = tessaly::lightOffset(d);
    for (int e = 1; e <= w + 1; ++e) {
        for (int f = 1; f <= h + 1; ++f) {
            const tessaly::EdgeDistance ed =
                tessaly::edgedistance(e, f, uint32_t(w), uint32_t(h), lit);
            p.set(x + (w / 2) * 2 - e, y + (h / 2) * 2 - f,
                  shader.colour(ed.edgedist, ed.lightoffset != 0));
        }
    }
}

// --- Flat helpers for the window mock-up ---------------------------------------------

void outline(Picture& p, int x, int y, int w, int h, uint32_t v) {
    p.fill(x, y, w, 1, v);
    p.fill(x, y + h - 1, w, 1, v);
    p.fill(x, y, 1, h, v);
    p.fill(x + w - 1, y, 1, h, v);
}

// An etched frame: a grey outline with a white one offset by a pixel below it.
void etched(Picture& p, int x, int y, int w, int h) {
    outline(p, x + 1, y + 1, w - 1, h - 1, rgb(255, 255, 255));
    outline(p, x, y, w - 1, h - 1, rgb(128, 128, 128));
}

constexpr uint32_t kFace = rgb(192, 192, 192);

// --- The about window's picture --------------------------------------------------------

// 230 x 290: clouds with a grey slab behind the texts. The window shows columns 8..228
// and rows 0..269; the rows below the image frame (281..289) carry the transparency key,
// so the key colour is the bottom-left pixel and appears nowhere in the visible part.
constexpr uint32_t kTransparentKey = rgb(255, 0, 255);

Picture aboutPicture() {
    Picture p(230, 290);
    cloudBackdrop(p, 0x7e55a1U, 46.0, rgb(28, 64, 156), rgb(86, 138, 214));
    // Slab from window (14, 4) to (207, 236): picture columns 22..215.
    raised(p, 22, 4, 194, 233, rgb(150, 150, 150), 8, 70);
    p.fill(0, 281, 230, 9, kTransparentKey);
    return p;
}

// --- The promotional window's picture --------------------------------------------------

// The extended edition's designer window drawn at 0.55 of its size: its frames, buttons,
// sliders and read-outs where the designer has them, and in the preview a textured
// button lit from the lower right, two of that edition's features.
void windowMockup(Picture& p, int ox, int oy) {
    const double s = 0.55;
    auto X = [&](int v) { return ox + 1 + int(std::lround(v * s)); };
    auto Y = [&](int v) { return oy + 13 + int(std::lround(v * s)); };
    auto L = [&](int v) { return std::max(1, int(std::lround(v * s))); };
    const int cw = L(481);
    const int ch = L(387);

    // Outer border, title bar with a blue gradient, client area.
    outline(p, ox, oy, cw + 2, ch + 14, rgb(64, 64, 64));
    for (int i = 0; i < cw; ++i) {
        p.fill(ox + 1 + i, oy + 1, 1, 12,
               mix(rgb(10, 36, 106), rgb(100, 150, 220), double(i) / cw));
    }
    p.fill(ox + 1, oy + 13, cw, ch, kFace);

    struct Box {
        int x, y, w, h;
    };
    for (const Box& b : {Box{0, 0, 121, 113}, Box{0, 112, 121, 257}, Box{128, 184, 225, 185},
                         Box{360, 0, 121, 289}, Box{368, 88, 105, 73}, Box{360, 288, 121, 81}}) {
        etched(p, X(b.x), Y(b.y + 6), L(b.w), L(b.h - 6));
    }
    // Push buttons: Open, Save, Export, Save Options, Select Font, About, Exit.
    for (const Box& b :
         {Box{8, 16, 105, 25}, Box{8, 48, 105, 25}, Box{8, 80, 105, 25}, Box{8, 336, 105, 25},
          Box{368, 64, 105, 25}, Box{368, 304, 105, 25}, Box{368, 336, 105, 25}}) {
        raised(p, X(b.x), Y(b.y), L(b.w), L(b.h), kFace, 2, 60);
    }
    // Check boxes, the caption box, and the read-outs.
    for (const Box& b : {Box{8, 130, 13, 13}, Box{8, 162, 13, 13}, Box{8, 226, 13, 13},
                         Box{368, 18, 13, 13}, Box{384, 106, 13, 13}, Box{384, 122, 13, 13},
                         Box{384, 138, 13, 13}, Box{368, 40, 105, 21}}) {
        p.fill(X(b.x), Y(b.y), L(b.w), L(b.h), rgb(255, 255, 255));
        outline(p, X(b.x), Y(b.y), L(b.w), L(b.h), rgb(128, 128, 128));
    }
    for (int row : {232, 248, 264, 280, 296}) {
        p.fill(X(312), Y(row), L(33), L(14), rgb(224, 224, 224));
    }
    for (int row : {328, 344}) {
        p.fill(X(320), Y(row), L(33), L(14), rgb(224, 224, 224));
    }
    // Scroll bars: a light track between two arrow buttons, with a raised thumb.
    struct Slider {
        int x, y, w, h, thumb;
    };
    for (const Slider& sl : {Slider{176, 232, 129, 13, 40}, Slider{176, 248, 129, 13, 30},
                             Slider{176, 264, 129, 13, 90}, Slider{176, 280, 129, 13, 70},
                             Slider{176, 296, 129, 13, 20}, Slider{176, 328, 137, 13, 35},
                             Slider{176, 344, 137, 13, 80}, Slider{368, 200, 105, 14, 55}}) {
        p.fill(X(sl.x), Y(sl.y), L(sl.w), L(sl.h), rgb(232, 232, 232));
        raised(p, X(sl.x), Y(sl.y), L(sl.h), L(sl.h), kFace, 1, 60);
        raised(p, X(sl.x + sl.w - sl.h), Y(sl.y), L(sl.h), L(sl.h), kFace, 1, 60);
        const int span = sl.w - 3 * sl.h;
        raised(p, X(sl.x + sl.h + span * sl.thumb / 100), Y(sl.y), L(sl.h), L(sl.h), kFace, 1, 60);
    }
    p.fill(X(440), Y(224), L(14), L(57), rgb(232, 232, 232));
    raised(p, X(440), Y(224), L(14), L(14), kFace, 1, 60);
    raised(p, X(440), Y(267), L(14), L(14), kFace, 1, 60);
    raised(p, X(440), Y(245), L(14), L(14), kFace, 1, 60);
    // The compression track bar: a sunken channel and a thumb.
    p.fill(X(16), Y(292), L(90), 2, rgb(128, 128, 128));
    raised(p, X(12), Y(284), L(10), L(18), kFace, 1, 60);
    // Status bar.
    p.fill(X(0), Y(370), cw, 1, rgb(128, 128, 128));

    // The preview: an etched frame and a textured button lit from the lower right
    // (the raised look turned half round).
    etched(p, X(128), Y(8), L(226), L(170));
    const int bw = L(150);
    const int bh = L(90);
    Picture button(bw, bh);
    raised(button, 0, 0, bw, bh, rgb(70, 130, 90), 6, 80,
           [](int c, int r) { return 0.78 + 0.22 * clouds(0x51ed27U, c / 5.0, r / 5.0); });
    const int bx = X(240) - bw / 2;
    const int by = Y(92) - bh / 2;
    for (int y = 0; y < bh; ++y) {
        for (int x = 0; x < bw; ++x) {
            p.set(bx + x, by + y, button.get(bw - 1 - x, bh - 1 - y));
        }
    }
}

// 450 x 400: clouds, a lowered box for the feature list, and the mock-up of the extended
// edition's window right of it.
Picture promoPicture() {
    Picture p(450, 400);
    // A paler sky than the about window's: the texts here are black without a shadow.
    cloudBackdrop(p, 0x3c0ffeeU, 60.0, rgb(84, 132, 206), rgb(150, 188, 238));
    // Light bands behind the title lines, the feature list and the price lines.
    haze(p, 8, 8, 434, 64, 0.45);
    haze(p, 16, 94, 97, 208, 0.6);
    haze(p, 8, 304, 434, 46, 0.45);
    windowMockup(p, 150, 80);
    return p;
}

// --- The program icon ------------------------------------------------------------------

// A blue raised button holding a small pressed grey one, on a transparent square. The
// bevel depths grow with the size so the look stays the same.
Picture icon(int size) {
    Picture p(size, size, 0x00000000u);
    const int margin = std::max(1, size / 32);
    const int outer = size - 2 * margin;
    raised(p, margin, margin, outer, outer, rgb(40, 96, 200), std::max(4, size / 8), 70);
    const int inner = outer / 2;
    const int at = margin + (outer - inner) / 2;
    sunken(p, at, at, inner, inner, rgb(230, 230, 230), std::max(3, size / 11), 60);
    return p;
}

// --- PNG writing and reading -----------------------------------------------------------

// Palette kinds hold each distinct 0xAARRGGBB value once (alpha in the tRNS chunk).
// Palette256 is for the larger icons: a reader then inflates one byte per pixel instead
// of four, which makes decoding them at start-up about three times cheaper.
enum class Kind { Rgb, Rgba, Palette16, Palette256 };

bool writePng(const std::string& path, const Picture& p, Kind kind) {
    std::vector<uint32_t> palette;
    const bool paletted = kind == Kind::Palette16 || kind == Kind::Palette256;
    if (paletted) {
        for (uint32_t v : p.px) {
            if (std::find(palette.begin(), palette.end(), v) == palette.end()) {
                palette.push_back(v);
            }
        }
        std::sort(palette.begin(), palette.end());
        const std::size_t most = kind == Kind::Palette16 ? 16 : 256;
        if (palette.size() > most) {
            std::fprintf(stderr, "%s: %zu colours, %zu at most\n", path.c_str(), palette.size(),
                         most);
            return false;
        }
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    const int type = kind == Kind::Rgb    ? PNG_COLOR_TYPE_RGB
                     : kind == Kind::Rgba ? PNG_COLOR_TYPE_RGB_ALPHA
                                          : PNG_COLOR_TYPE_PALETTE;
    png_set_IHDR(png, info, uint32_t(p.width), uint32_t(p.height), kind == Kind::Palette16 ? 4 : 8,
                 type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colours;
    std::vector<png_byte> alphas;
    if (paletted) {
        for (uint32_t v : palette) {
            colours.push_back(png_color{png_byte(chR(v)), png_byte(chG(v)), png_byte(chB(v))});
            alphas.push_back(png_byte(v >> 24));
        }
        png_set_PLTE(png, info, colours.data(), int(colours.size()));
        png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
    }
    png_write_info(png, info);
    std::vector<png_byte> row;
    for (int y = 0; y < p.height; ++y) {
        row.clear();
        for (int x = 0; x < p.width; ++x) {
            const uint32_t v = p.get(x, y);
            if (paletted) {
                const auto index =
                    png_byte(std::find(palette.begin(), palette.end(), v) - palette.begin());
                if (kind == Kind::Palette256) {
                    row.push_back(index);
                } else if (x % 2 == 0) {
                    row.push_back(png_byte(index << 4));
                } else {
                    row.back() = png_byte(row.back() | index);
                }
                continue;
            }
            row.push_back(png_byte(chR(v)));
            row.push_back(png_byte(chG(v)));
            row.push_back(png_byte(chB(v)));
            if (kind == Kind::Rgba) {
                row.push_back(png_byte(v >> 24));
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

// Reads any PNG as 0xAARRGGBB; false when the file is missing or unreadable.
bool readPng(const std::string& path, Picture& out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return false;
    }
    image.format = PNG_FORMAT_BGRA; // little-endian 0xAARRGGBB words
    out = Picture(int(image.width), int(image.height));
    if (!png_image_finish_read(&image, nullptr, out.px.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

struct Output {
    std::string name;
    Kind kind;
    std::function<Picture()> draw;
};

std::vector<Output> outputs() {
    std::vector<Output> list{
        {"about.png", Kind::Rgb, aboutPicture},
        {"promo.png", Kind::Rgb, promoPicture},
        {"icon-32.png", Kind::Palette16, [] { return icon(32); }},
    };
    for (int size : {48, 64, 128, 256}) {
        list.push_back({"icon-" + std::to_string(size) + ".png", Kind::Palette256,
                        [size] { return icon(size); }});
    }
    return list;
}

// Fully transparent pixels compare equal whatever colour they carry.
bool samePixels(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height) {
        return false;
    }
    for (std::size_t i = 0; i < a.px.size(); ++i) {
        const bool clearA = (a.px[i] >> 24) == 0;
        const bool clearB = (b.px[i] >> 24) == 0;
        if (clearA != clearB || (!clearA && a.px[i] != b.px[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    if (!check && argc != 2) {
        std::fprintf(stderr, "usage: %s [--check] <directory>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[argc - 1];
    int failures = 0;
    for (const Output& o : outputs()) {
        const std::string path = dir + "/" + o.name;
        const Picture drawn = o.draw();
        if (check) {
            Picture stored(0, 0);
            if (!readPng(path, stored) || !samePixels(drawn, stored)) {
                std::fprintf(stderr, "%s differs from what the generator draws\n", path.c_str());
                ++failures;
            }
        } else if (!writePng(path, drawn, o.kind)) {
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

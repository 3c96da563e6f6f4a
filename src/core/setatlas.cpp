#include "core/setatlas.h"

#include <cstdio>

namespace tessaly {
namespace {

std::string num(int64_t v) {
    return std::to_string(v);
}

std::string rect(int64_t x, int64_t y, int64_t w, int64_t h) {
    return "{\"x\": " + num(x) + ", \"y\": " + num(y) + ", \"w\": " + num(w) +
           ", \"h\": " + num(h) + "}";
}

std::string size(int64_t w, int64_t h) {
    return "{\"w\": " + num(w) + ", \"h\": " + num(h) + "}";
}

} // namespace

std::string SetAtlas::quoted(const std::string& text) {
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out += buffer;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

std::string SetAtlas::json(const Atlas& a) {
    std::string out = "{\n  \"frames\": {";
    for (std::size_t i = 0; i < a.frames.size(); ++i) {
        const Frame& f = a.frames[i];
        out += i == 0 ? "\n" : ",\n";
        out += "    " + quoted(f.name) + ": {\n";
        out += "      \"frame\": " + rect(f.x, f.y, f.w, f.h) + ",\n";
        out += "      \"rotated\": false,\n      \"trimmed\": false,\n";
        out += "      \"spriteSourceSize\": " + rect(0, 0, f.w, f.h) + ",\n";
        out += "      \"sourceSize\": " + size(f.w, f.h) + ",\n";
        if (f.exact != NineSlice::Exactness::None) {
            const NineSlice::Insets& in = f.insets;
            out += "      \"borders\": {\"left\": " + num(in.left) + ", \"top\": " + num(in.top) +
                   ", \"right\": " + num(in.right) + ", \"bottom\": " + num(in.bottom) + "},\n";
            // The middle rectangle: what is left between the borders. Phaser makes a frame
            // whose middle is as tall as the frame a 3-slice, drawn at the frame's own height
            // whatever height is asked for; such a frame (no top or bottom border: its rows
            // are all alike) leaves its last row out of the middle, the same pixels either way.
            const bool allRows = in.top == 0 && in.bottom == 0 && f.h > 1;
            out += "      \"scale9Borders\": " +
                   rect(in.left, in.top, int64_t(f.w) - in.left - in.right,
                        int64_t(f.h) - in.top - in.bottom - (allRows ? 1 : 0)) +
                   ",\n";
        }
        out += "      \"exact\": " + quoted(std::string(NineSlice::name(f.exact))) + "\n    }";
    }
    out += a.frames.empty() ? "},\n" : "\n  },\n";
    out += "  \"meta\": {\n";
    out += "    \"app\": " + quoted(kApp) + ",\n";
    out += "    \"version\": " + quoted(TESSALY_VERSION) + ",\n";
    out += "    \"image\": " + quoted(a.image) + ",\n";
    out += "    \"format\": \"RGBA8888\",\n";
    out += "    \"size\": " + size(a.width, a.height) + ",\n";
    out += "    \"scale\": " + quoted(num(a.scale));
    if (!a.relatedMultiPacks.empty()) {
        out += ",\n    \"related_multi_packs\": [";
        for (std::size_t i = 0; i < a.relatedMultiPacks.size(); ++i) {
            out += (i == 0 ? "" : ", ") + quoted(a.relatedMultiPacks[i]);
        }
        out += "]";
    }
    out += "\n  }\n}\n";
    return out;
}

} // namespace tessaly

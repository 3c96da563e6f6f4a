#include "core/setatlas.h"

#include <cstdio>

namespace tessaly {
namespace {

std::string num(uint64_t v) {
    return std::to_string(v);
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
    std::string out = "{\n";
    if (!a.image.empty()) {
        out += "  \"image\": " + quoted(a.image) + ",\n";
    }
    out += "  \"size\": [" + num(a.width) + ", " + num(a.height) + "],\n";
    if (!a.hiDpiImage.empty()) {
        out += "  \"hidpi\": {\"image\": " + quoted(a.hiDpiImage) + ", \"scale\": " + num(a.scale) +
               ", \"size\": [" + num(uint64_t(a.width) * a.scale) + ", " +
               num(uint64_t(a.height) * a.scale) + "]},\n";
    }
    out += "  \"frames\": {";
    for (std::size_t i = 0; i < a.frames.size(); ++i) {
        const Frame& f = a.frames[i];
        out += i == 0 ? "\n" : ",\n";
        out += "    " + quoted(std::string(ButtonSet::name(f.state))) + ": {";
        if (a.image.empty()) {
            out += "\"image\": " + quoted(f.image) + ", ";
        }
        out += "\"x\": " + num(f.x) + ", \"y\": " + num(f.y) + ", \"w\": " + num(f.w) +
               ", \"h\": " + num(f.h) + "}";
    }
    out += a.frames.empty() ? "},\n" : "\n  },\n";
    out += "  \"slices\": {";
    for (std::size_t i = 0; i < a.frames.size(); ++i) {
        const Frame& f = a.frames[i];
        out += i == 0 ? "\n" : ",\n";
        out += "    " + quoted(std::string(ButtonSet::name(f.state))) +
               ": {\"left\": " + std::to_string(f.insets.left) +
               ", \"top\": " + std::to_string(f.insets.top) +
               ", \"right\": " + std::to_string(f.insets.right) +
               ", \"bottom\": " + std::to_string(f.insets.bottom) +
               ", \"exact\": " + quoted(std::string(NineSlice::name(f.exact))) + "}";
    }
    out += a.frames.empty() ? "}\n" : "\n  }\n";
    out += "}\n";
    return out;
}

} // namespace tessaly

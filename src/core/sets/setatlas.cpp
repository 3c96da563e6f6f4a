#include "core/sets/setatlas.h"

#include <cstdio>
#include <stdexcept>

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

bool hasBorders(const SetAtlas::Frame& f) {
    return f.exact != NineSlice::Exactness::None;
}

// Godot's numbers of a real property: "3.0", as its own writer spells a whole value.
std::string real(int64_t v) {
    return num(v) + ".0";
}

// One StyleBoxTexture's properties, in either version's spelling.
std::string godotStyleBox(const SetAtlas::Frame& f, int version, const std::string& texture) {
    std::string out = "texture = " + texture + "\n";
    const char* const sides[] = {"left", "top", "right", "bottom"};
    if (hasBorders(f)) {
        const int32_t v[] = {f.insets.left, f.insets.top, f.insets.right, f.insets.bottom};
        for (int i = 0; i < 4; ++i) {
            out += std::string(version == 3 ? "margin_" : "texture_margin_") + sides[i] + " = " +
                   real(v[i]) + "\n";
        }
    }
    if (const auto face = SetAtlas::face(f)) {
        const int32_t v[] = {face->left, face->top, face->right, face->bottom};
        for (int i = 0; i < 4; ++i) {
            out += std::string("content_margin_") + sides[i] + " = " + real(v[i]) + "\n";
        }
    }
    // Godot 3 writes its constructors with spaces inside the brackets, Godot 4 without.
    const std::string pad = version == 3 ? " " : "";
    out += "region_rect = Rect2(" + pad + num(f.x) + ", " + num(f.y) + ", " + num(f.w) + ", " +
           num(f.h) + pad + ")\n";
    return out;
}

std::string godotTheme3(const std::vector<SetAtlas::Atlas>& sheets) {
    return SetAtlas::godotTheme(sheets.front(), 3);
}

std::string godotTheme4(const std::vector<SetAtlas::Atlas>& sheets) {
    return SetAtlas::godotTheme(sheets.front(), 4);
}

} // namespace

const std::vector<SetAtlas::TextFormat>& SetAtlas::textFormats() {
    static const std::vector<TextFormat> rows{
        {Text::GdxAtlas, ".atlas", true, &SetAtlas::gdxAtlas},
        {Text::GodotTheme3, ".tres", false, &godotTheme3},
        {Text::GodotTheme4, ".tres", false, &godotTheme4},
    };
    return rows;
}

const SetAtlas::TextFormat& SetAtlas::textFormat(Text text) {
    for (const TextFormat& row : textFormats()) {
        if (row.text == text) {
            return row;
        }
    }
    throw std::logic_error("SetAtlas::textFormat: a text without a row");
}

std::optional<NineSlice::Insets> SetAtlas::face(const Frame& f) {
    const NineSlice::Insets& in = f.insets;
    if (int64_t(in.left) + in.right >= int64_t(f.w) ||
        int64_t(in.top) + in.bottom >= int64_t(f.h)) {
        return std::nullopt;
    }
    return in;
}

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
    // Aseprite's slices: the 9-slice centre where tools that read its sheets look for it.
    // A key's bounds are in the frame's own pixels (Aseprite's sprite coordinates), its
    // centre relative to them; "frame" is the frame's index in the order written. The
    // colour is Aseprite's default for a new slice.
    out += ",\n    \"slices\": [";
    bool first = true;
    for (std::size_t i = 0; i < a.frames.size(); ++i) {
        const Frame& f = a.frames[i];
        if (!hasBorders(f)) {
            continue;
        }
        const NineSlice::Insets& in = f.insets;
        out += first ? "\n" : ",\n";
        first = false;
        out += "      {\"name\": " + quoted(f.name) +
               ", \"color\": \"#0000ffff\", \"keys\": [{\"frame\": " + num(int64_t(i)) +
               ", \"bounds\": " + rect(0, 0, f.w, f.h) + ", \"center\": " +
               rect(in.left, in.top, int64_t(f.w) - in.left - in.right,
                    int64_t(f.h) - in.top - in.bottom) +
               "}]}";
    }
    out += first ? "]" : "\n    ]";
    out += "\n  }\n}\n";
    return out;
}

std::string SetAtlas::gdxAtlas(const std::vector<Atlas>& sheets) {
    std::string out;
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        const Atlas& a = sheets[s];
        // Nearest filtering keeps the pixels exact; a nine-patch stretched by scaling its
        // middle then equals repeating it, the middle being alike all along the stretch.
        out += (s == 0 ? "" : "\n") + a.image + "\nsize: " + num(a.width) + ", " + num(a.height) +
               "\nformat: RGBA8888\nfilter: Nearest, Nearest\nrepeat: none\n";
        for (const Frame& f : a.frames) {
            out += f.name + "\nbounds: " + num(f.x) + ", " + num(f.y) + ", " + num(f.w) + ", " +
                   num(f.h) + "\n";
            if (hasBorders(f)) {
                const NineSlice::Insets& in = f.insets;
                const NineSlice::Insets pad = face(f).value_or(NineSlice::Insets{});
                out += "split: " + num(in.left) + ", " + num(in.right) + ", " + num(in.top) + ", " +
                       num(in.bottom) + "\npad: " + num(pad.left) + ", " + num(pad.right) + ", " +
                       num(pad.top) + ", " + num(pad.bottom) + "\n";
            }
        }
    }
    return out;
}

std::string SetAtlas::godotTheme(const Atlas& a, int version) {
    const bool three = version == 3;
    // load_steps counts the resources the loader makes: the texture, a style box per
    // frame and the theme itself.
    std::string out =
        "[gd_resource type=\"Theme\" load_steps=" + num(int64_t(a.frames.size()) + 2) +
        " format=" + (three ? "2" : "3") + "]\n\n";
    // A relative path is taken relative to the theme's own folder, where the sheet is.
    out += three
               ? "[ext_resource path=" + quoted(a.image) + " type=\"Texture\" id=1]\n"
               : "[ext_resource type=\"Texture2D\" path=" + quoted(a.image) + " id=\"1_sheet\"]\n";
    const std::string texture = three ? "ExtResource( 1 )" : "ExtResource(\"1_sheet\")";
    auto subId = [&](std::size_t i) {
        return three
                   ? num(int64_t(i) + 1)
                   : "\"StyleBoxTexture_" + std::string(ButtonSet::name(a.frames[i].state)) + "\"";
    };
    for (std::size_t i = 0; i < a.frames.size(); ++i) {
        out += "\n[sub_resource type=\"StyleBoxTexture\" id=" + subId(i) + "]\n";
        out += godotStyleBox(a.frames[i], version, texture);
    }
    out += "\n[resource]\n";
    for (std::size_t i = 0; i < a.frames.size(); ++i) {
        out += "Button/styles/" + std::string(ButtonSet::name(a.frames[i].state)) + " = " +
               (three ? "SubResource( " + subId(i) + " )" : "SubResource(" + subId(i) + ")") + "\n";
    }
    return out;
}

} // namespace tessaly

#include "core/sets/setstylesheet.h"

#include <algorithm>
#include <cstdio>

namespace tessaly {
namespace {

std::string px(int64_t v) {
    return v == 0 ? "0" : std::to_string(v) + "px";
}

std::string hexEscape(unsigned char c) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\%x ", c);
    return buffer;
}

// The rule selectors of each state, in cascade order: :active after :hover so a held
// mouse button wins, the disabled rule last so neither applies to a disabled button.
std::string selectorOf(const std::string& cls, ButtonSet::State state) {
    switch (state) {
    case ButtonSet::State::Normal:
        return "." + cls;
    case ButtonSet::State::Hover:
        return "." + cls + ":hover";
    case ButtonSet::State::Pressed:
        return "." + cls + ":active";
    case ButtonSet::State::Disabled:
        return "." + cls + ":disabled,\n." + cls + ".disabled";
    case ButtonSet::State::Focus:
        return "." + cls + ":focus-visible";
    }
    return "." + cls;
}

// Keyboard focus wins over hover (the mouse may rest anywhere), a held button over both.
constexpr ButtonSet::State kCascade[] = {ButtonSet::State::Hover, ButtonSet::State::Focus,
                                         ButtonSet::State::Pressed, ButtonSet::State::Disabled};

// The browser's own focus outline gives way to the look's mark.
std::string outlineOf(ButtonSet::State state) {
    return state == ButtonSet::State::Focus ? "  outline: none;\n" : "";
}

std::string rgb(Rgb c) {
    return "rgb(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ")";
}

std::string stateList(const std::vector<ButtonSet::State>& states) {
    std::string list;
    for (const auto s : states) {
        list += (list.empty() ? "" : ", ") + std::string(ButtonSet::name(s));
    }
    return list;
}

// image-set() of WebP and PNG pictures at one or two densities: each density's WebP
// first, so a browser that takes WebP loads it, and each given its type so one that
// does not skips it. Pairs of (WebP, PNG) file names; the second pair is at scale.
std::string typedImageSet(const std::string& webp, const std::string& png,
                          const std::string& webpHi = {}, const std::string& pngHi = {},
                          uint32_t scale = 1) {
    const bool hi = !pngHi.empty();
    auto option = [](const std::string& file, const std::string& density, const char* type) {
        return SetStyleSheet::url(file) + density + " type(\"" + type + "\")";
    };
    std::string set = "image-set(" + option(webp, hi ? " 1x" : "", "image/webp") + ", " +
                      option(png, hi ? " 1x" : "", "image/png");
    if (hi) {
        std::string d = " ";
        d += std::to_string(scale);
        d += 'x';
        set += ", ";
        set += option(webpHi, d, "image/webp");
        set += ", ";
        set += option(pngHi, d, "image/png");
    }
    return set + ")";
}

std::string borderImage(const NineSlice::Insets& in, const std::string& image,
                        const std::string& webp = {}) {
    const std::string slices = std::to_string(in.top) + " " + std::to_string(in.right) + " " +
                               std::to_string(in.bottom) + " " + std::to_string(in.left);
    const std::string widths =
        px(in.top) + " " + px(in.right) + " " + px(in.bottom) + " " + px(in.left);
    std::string css = "  border-image: " + SetStyleSheet::url(image) + " " + slices + " fill / " +
                      widths + " stretch;\n";
    if (!webp.empty()) {
        // Browsers without typed image-set() keep the PNG above.
        css += "  border-image-source: " + typedImageSet(webp, image) + ";\n";
    }
    return css;
}

// The mark as a ::after ring over the element: a 2 x 2 tile with its top-left and
// bottom-right pixels in the mark's colour, tiled from the ring's top-left corner, masked
// to the ring's one-pixel outline. border: the element's layout border, inside which the
// ring's containing block (the padding box) begins.
std::string focusRule(const std::string& cls, const SetStyleSheet::FocusMark& f,
                      const NineSlice::Insets& border) {
    const std::string c = rgb(f.colour);
    const std::string tile = "data:image/svg+xml,<svg xmlns='http://www.w3.org/2000/svg' "
                             "width='2' height='2' shape-rendering='crispEdges'><rect width='1' "
                             "height='1' fill='" +
                             c + "'/><rect x='1' y='1' width='1' height='1' fill='" + c +
                             "'/></svg>";
    std::string css = "." + cls + ":focus-visible {\n  position: relative;\n  outline: none;\n}\n";
    css += "." + cls + ":focus-visible::after {\n  content: \"\";\n  position: absolute;\n";
    css += "  top: " + px(int64_t(f.ring.top) - border.top) +
           ";\n  right: " + px(int64_t(f.ring.right) - border.right) +
           ";\n  bottom: " + px(int64_t(f.ring.bottom) - border.bottom) +
           ";\n  left: " + px(int64_t(f.ring.left) - border.left) + ";\n";
    css += "  box-sizing: border-box;\n  padding: 1px;\n";
    css += "  background: url(\"" + tile + "\") 0 0 / 2px 2px repeat border-box;\n";
    css += "  mask: linear-gradient(#000 0 0) content-box exclude, linear-gradient(#000 0 0);\n";
    css += "  pointer-events: none;\n}\n";
    return css;
}

// Inside a forced-colors rule: the user's focus colour as the outline (the look's own mark
// may be hidden), and a disabled button in the disabled text colour.
std::string forcedFocusAndDisabled(const std::string& cls) {
    return "  ." + cls + ":focus-visible {\n    outline: 2px solid Highlight;\n  }\n" + "  ." +
           cls + ":disabled,\n  ." + cls + ".disabled {\n    color: GrayText;\n" +
           "    border-color: GrayText;\n  }\n";
}

} // namespace

std::string SetStyleSheet::identifier(const std::string& name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        const bool digit = c >= '0' && c <= '9';
        const bool plain = digit || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
                           c == '-' || c >= 0x80;
        const bool leadingDigit = digit && (i == 0 || (i == 1 && name[0] == '-'));
        if (c < 0x20 || c == 0x7F || leadingDigit) {
            out += hexEscape(c);
        } else if (!plain) {
            out += '\\';
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(c);
        }
    }
    // Neither "" nor a lone "-" is an identifier.
    if (out.empty()) {
        out = "\\_";
    } else if (out == "-") {
        out = "\\-";
    }
    return out;
}

std::string SetStyleSheet::url(const std::string& file) {
    std::string out = "url(\"";
    for (const char ch : file) {
        const auto c = static_cast<unsigned char>(ch);
        // Percent-encoded: what a URL gives a meaning ('%' an escape, '#' a fragment, '?' a
        // query, ':' after the first name part a scheme, '\\' a folder separator), what its
        // parser drops or trims (controls, spaces), and '"', which would end the string.
        // Other bytes, UTF-8 included, are taken as they are.
        if (c <= 0x20 || c == 0x7F || c == '%' || c == '#' || c == '?' || c == ':' || c == '\\' ||
            c == '"') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out + "\")";
}

std::string SetStyleSheet::sheet(const Sheet& s) {
    const std::string cls = identifier(s.className);
    const uint64_t sheetHeight = uint64_t(s.height) * s.states.size();
    const bool packed = !s.cells.empty();
    auto position = [&](ButtonSet::State state) {
        for (std::size_t i = 0; i < s.states.size(); ++i) {
            if (s.states[i] == state) {
                if (packed) {
                    return px(-int64_t(s.cells[i].first)) + " " + px(-int64_t(s.cells[i].second));
                }
                return "0 " + px(-int64_t(i) * int64_t(s.height));
            }
        }
        return std::string("0 0");
    };
    std::string css =
        "/* Button set made by tessaly-export: " + stateList(s.states) + ", each " +
        std::to_string(s.width) + " x " + std::to_string(s.height) +
        (packed ? " pixels, on a packed sheet. */\n" : " pixels, stacked top to bottom. */\n");
    css += "." + cls + " {\n";
    css += "  display: inline-block;\n  box-sizing: border-box;\n";
    css += "  width: " + px(s.width) + ";\n  height: " + px(s.height) + ";\n";
    css += "  margin: 0;\n  padding: 0;\n  border: 0;\n  vertical-align: top;\n";
    css += "  appearance: none;\n";
    css += "  background-color: transparent;\n";
    css += "  background-image: " + url(s.image) + ";\n";
    if (!s.hiDpiImage.empty()) {
        // Browsers without image-set() keep the line above.
        css += "  background-image: image-set(" + url(s.image) + " 1x, " + url(s.hiDpiImage) + " " +
               std::to_string(s.scale) + "x);\n";
    }
    if (!s.webpImage.empty()) {
        // Browsers without typed image-set() keep a line above.
        css += "  background-image: " +
               typedImageSet(s.webpImage, s.image, s.webpHiDpiImage, s.hiDpiImage, s.scale) + ";\n";
    }
    css += "  background-repeat: no-repeat;\n";
    css += "  background-size: " + (packed ? px(s.sheetWidth) : px(s.width)) + " " +
           px(packed ? int64_t(s.sheetHeight) : int64_t(sheetHeight)) + ";\n";
    css += "  background-position: " + position(ButtonSet::State::Normal) + ";\n";
    css += "  image-rendering: pixelated;\n}\n";
    for (const auto state : kCascade) {
        for (const auto listed : s.states) {
            if (listed == state) {
                css += selectorOf(cls, state) + " {\n  background-position: " + position(state) +
                       ";\n" + outlineOf(state) + "}\n";
            }
        }
    }
    // High-contrast modes keep pictures as they are, and a picture's baked caption cannot
    // take the user's colours: the button becomes a system-coloured one with a border and
    // its accessible name (aria-label) as its visible caption.
    css += "@media (forced-colors: active) {\n";
    css += "  ." + cls + " {\n    background-image: none;\n    background-color: ButtonFace;\n";
    css +=
        "    border: 1px solid ButtonText;\n    color: ButtonText;\n    overflow: hidden;\n  }\n";
    css += "  ." + cls + ":empty::before {\n    content: attr(aria-label);\n  }\n";
    css += forcedFocusAndDisabled(cls);
    css += "}\n";
    return css;
}

std::string SetStyleSheet::nineSlice(const Nine& n) {
    const std::string cls = identifier(n.className);
    // The class's own rule shows the normal look, or the first listed without one.
    const NineState* base = n.states.empty() ? nullptr : &n.states.front();
    for (const auto& s : n.states) {
        if (s.state == ButtonSet::State::Normal) {
            base = &s;
        }
    }
    std::string list;
    for (const auto& s : n.states) {
        list += (list.empty() ? "" : ", ") + std::string(ButtonSet::name(s.state));
    }
    bool pressed = false;
    for (const auto& s : n.states) {
        pressed = pressed || s.state == ButtonSet::State::Pressed;
    }
    std::string css =
        "/* 9-slice button made by tessaly-export: " + list + ". Stretched to any size from " +
        std::to_string(n.width) + " x " + std::to_string(n.height) +
        " pixels upwards, each look is the exporter's picture of that size" +
        (pressed ? " (the pressed look where width and height keep their parity)" : "") + ". */\n";
    css += "." + cls + " {\n";
    css += "  display: inline-block;\n  box-sizing: border-box;\n";
    css += "  min-width: " + px(n.width) + ";\n  min-height: " + px(n.height) + ";\n";
    css += "  margin: 0;\n  padding: 0;\n  vertical-align: top;\n  appearance: none;\n";
    css += "  background: transparent;\n";
    if (base != nullptr) {
        // The layout border stays that of the first look, so the text never moves when the
        // pressed look's slices differ; border-image-width places each look's own.
        const auto& in = base->insets;
        css += "  border-style: solid;\n  border-color: transparent;\n";
        css += "  border-width: " + px(in.top) + " " + px(in.right) + " " + px(in.bottom) + " " +
               px(in.left) + ";\n";
        css += borderImage(in, base->image, base->webpImage);
        css += "  color: " + rgb(base->textColour) + ";\n";
    }
    css += "  image-rendering: pixelated;\n}\n";
    if (n.focus) {
        css += focusRule(cls, *n.focus, base != nullptr ? base->insets : NineSlice::Insets{});
    }
    for (const auto state : kCascade) {
        for (const auto& s : n.states) {
            if (s.state != state || &s == base) {
                continue;
            }
            css += selectorOf(cls, state) + " {\n" + borderImage(s.insets, s.image, s.webpImage);
            css += "  color: " + rgb(s.textColour) + ";\n";
            if (state == ButtonSet::State::Disabled) {
                css += "  text-shadow: 1px 1px 0 rgb(255, 255, 255);\n";
            }
            css += "}\n";
        }
    }
    // High-contrast modes: the pictures give way to a system-coloured face and border (as
    // wide as the layout border's first pixel, the rest padding, so the text stays where
    // it was); the page's own text takes the user's colours.
    css += "@media (forced-colors: active) {\n";
    std::string every = "  ." + cls;
    for (const auto& s : n.states) {
        if (&s != base) {
            every += ",\n  ";
            for (const char c : selectorOf(cls, s.state)) {
                every += c == '\n' ? ' ' : c;
            }
        }
    }
    css += every + " {\n    border-image: none;\n    background-color: ButtonFace;\n";
    if (base != nullptr) {
        const auto& in = base->insets;
        auto less = [](int32_t v) { return px(std::max<int32_t>(v - 1, 0)); };
        css += "    border: 1px solid ButtonText;\n";
        css += "    padding: " + less(in.top) + " " + less(in.right) + " " + less(in.bottom) + " " +
               less(in.left) + ";\n";
    }
    css += "    color: ButtonText;\n  }\n";
    if (n.focus) {
        css += "  ." + cls + ":focus-visible::after {\n    display: none;\n  }\n";
    }
    css += forcedFocusAndDisabled(cls);
    css += "}\n";
    return css;
}

} // namespace tessaly

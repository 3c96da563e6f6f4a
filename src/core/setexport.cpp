/*
 * Turns a button design and a request into the files of a button set: a sprite sheet with an
 * optional high-resolution twin, or one picture per state, plus an optional style sheet and atlas.
 * paths() alone decides which files there are and in what order, and prepare() fills those names
 * one after another, so the two must change together. prepare() keeps all the bytes in memory and
 * Prepared::write() is the step that puts them on disk, so a failed render or encode leaves no
 * half-written set.
 */
#include "core/setexport.h"

#include <new>

#include "core/errortext.h"
#include "core/exactmath.h"
#include "core/exporterror.h"
#include "core/filenames.h"
#include "core/nineslice.h"
#include "core/pngwriter.h"
#include "core/setatlas.h"
#include "core/setstylesheet.h"

namespace tessaly {
namespace {

std::string fileName(const std::string& path) {
    return path.substr(FileNames::nameStart(path));
}

// OUTPUT's extension from the last dot of its file-name part, as every command-line name.
std::string extensionOf(const std::string& output) {
    const std::size_t dot = FileNames::extensionDot(output);
    return dot == std::string::npos ? std::string() : output.substr(dot);
}

std::string hiDpiPath(const std::string& output, uint32_t scale) {
    return SetExport::stem(output) + "@" + std::to_string(scale) + "x" + extensionOf(output);
}

// The extension is ".png" whatever OUTPUT ends in: "out/btn.png" in the hover state gives
// "out/btn-hover.png".
std::string ninePath(const std::string& output, ButtonSet::State state) {
    return SetExport::stem(output) + "-" + std::string(ButtonSet::name(state)) + ".png";
}

// Both paths() and prepare() ask this, so the twin's name and its bytes appear or vanish together.
// A scale of 0 or 1 gives no twin.
bool writesHiDpi(const SetExport::Request& r) {
    return r.kind == SetExport::Kind::Sheet && r.scale >= 2;
}

// The caption colour a page shows in each look of a 9-slice button.
Rgb textColour(const ButtonDesign& d, ButtonSet::State state) {
    // Pressed halves each channel of the caption colour. Focus matches no case and so takes the
    // design's own colour, like Normal and Hover.
    switch (state) {
    case ButtonSet::State::Pressed:
        return Rgb::fromChannels(halfChannel(d.textred), halfChannel(d.textgreen),
                                 halfChannel(d.textblue));
    case ButtonSet::State::Disabled:
        return ButtonSet::kDisabledText;
    case ButtonSet::State::Normal:
    case ButtonSet::State::Hover:
        break;
    }
    return Rgb{d.textred, d.textgreen, d.textblue};
}

} // namespace

// Only the extension found by extensionOf() is cut, so the folder stays: "out/btn.png" gives
// "out/btn". Without an extension the whole of OUTPUT is returned.
std::string SetExport::stem(const std::string& output) {
    const std::string ext = extensionOf(output);
    return output.substr(0, output.size() - ext.size());
}

// The order is pictures first, then the style sheet, then the atlas. prepare() hands out these
// names by position, so a new kind of file needs the same place in both methods.
std::vector<std::string> SetExport::paths(const Request& r, const std::string& output) {
    std::vector<std::string> out;
    if (r.kind == Kind::Sheet) {
        out.push_back(output);
        if (writesHiDpi(r)) {
            out.push_back(hiDpiPath(output, r.scale));
        }
    } else {
        for (const auto state : r.states) {
            out.push_back(ninePath(output, state));
        }
    }
    if (r.css) {
        out.push_back(stem(output) + ".css");
    }
    if (r.atlas) {
        out.push_back(stem(output) + ".json");
    }
    return out;
}

std::string SetExport::statusText(Kind kind) {
    return kind == Kind::Sheet ? "Button exported as a button set"
                               : "Button exported as a 9-slice set";
}

// Scales the geometry in the design's own fields, so the larger picture is drawn anew and not
// stretched. At n = 2 a 75 x 25 button of depth 2 becomes 150 x 50 with depth 4. The design
// arrives by value, so the caller's stays unchanged.
ButtonDesign SetExport::scaled(ButtonDesign d, uint32_t n) {
    d.buttonwidth *= n;
    d.buttonheight *= n;
    d.depth *= static_cast<int32_t>(n);
    d.textwidth *= static_cast<int32_t>(n);
    d.textheight *= static_cast<int32_t>(n);
    return d;
}

const std::vector<SetExport::DialogEntry>& SetExport::dialogChoices() {
    static const std::vector<DialogEntry> choices{
        {DialogChoice::Png, "PNG picture"},
        {DialogChoice::Png2x, "PNG picture at 2\u00d7"},
        {DialogChoice::Sheet, "Button set: sprite sheet, CSS and atlas"},
        {DialogChoice::NineSlice, "9-slice set"},
    };
    return choices;
}

// Builds description and pattern pairs joined by "|", as in "PNG picture|*.png|...". The pairs
// follow dialogChoices(), so a pair's position in the filter is its index there, and a description
// must not contain "|" itself.
std::string SetExport::dialogFilter() {
    std::string filter;
    for (const DialogEntry& entry : dialogChoices()) {
        filter += (filter.empty() ? "" : "|") + entry.description + "|*.png";
    }
    return filter;
}

SetExport::Request SetExport::dialogRequest(DialogChoice choice) {
    Request r;
    r.kind = choice == DialogChoice::NineSlice ? Kind::NineSlice : Kind::Sheet;
    r.css = true;
    r.atlas = true;
    return r;
}

SetExport::SetExport(TextRenderer& text, Rgb buttonFace) : set_(text, buttonFace) {}

SetExport::Prepared SetExport::prepare(const ButtonDesign& design, const ButtonDesign& hiDpi,
                                       const Request& r, const std::string& output) {
    using P = ExportError::Picture;
    Prepared prepared;
    prepared.statusText = statusText(r.kind);
    const std::vector<std::string> names = paths(r, output);
    std::size_t next = 0;
    // Gives the bytes the next unused name. Each call uses up one entry of names, so the calls
    // below must match paths() in number and order.
    auto add = [&](std::string bytes) {
        prepared.files.push_back(File{names[next++], std::move(bytes)});
    };
    // Reports encoding failures as ExportError. Only the encoding is inside the try: the picture
    // argument is rendered before the call, so rendering errors pass through as they were thrown.
    auto png = [](const Picture& picture) {
        try {
            return PngWriter::encode(picture);
        } catch (const ExportError&) {
            // Caught ahead of Error so that an ExportError keeps the picture it already names.
            throw;
        } catch (const Error& e) {
            throw ExportError(e.what(), P::Normal);
        } catch (const std::bad_alloc&) {
            throw ExportError(kOutOfMemory, P::Normal);
        }
    };
    const uint32_t w = design.buttonwidth;
    const uint32_t h = design.buttonheight;
    const std::string base = fileName(stem(output));

    if (r.kind == Kind::Sheet) {
        add(png(set_.sheet(design, r.states, r.hover)));
        if (writesHiDpi(r)) {
            add(png(set_.sheet(hiDpi, r.states, r.hover)));
        }
        if (r.css) {
            SetStyleSheet::Sheet s;
            // The class name, and the picture names below, drop OUTPUT's folder because the style
            // sheet and atlas are written beside the pictures.
            s.className = base;
            s.image = fileName(output);
            s.hiDpiImage = writesHiDpi(r) ? fileName(hiDpiPath(output, r.scale)) : std::string();
            s.scale = r.scale;
            s.width = w;
            s.height = h;
            s.states = r.states;
            add(SetStyleSheet::sheet(s));
        }
        if (r.atlas) {
            SetAtlas::Atlas a;
            a.image = fileName(output);
            a.width = w;
            // The cast cannot cut the height short: sheet() has already thrown for a total above
            // the 32-bit range. With h = 25 and four states the height is 100, and the frames
            // start at y = 0, 25, 50 and 75.
            a.height = static_cast<uint32_t>(uint64_t(h) * r.states.size());
            a.hiDpiImage = writesHiDpi(r) ? fileName(hiDpiPath(output, r.scale)) : std::string();
            a.scale = r.scale;
            for (std::size_t i = 0; i < r.states.size(); ++i) {
                const auto state = r.states[i];
                a.frames.push_back(SetAtlas::Frame{state, a.image, 0, static_cast<uint32_t>(i * h),
                                                   w, h, NineSlice::insets(design, state),
                                                   NineSlice::exactness(design, state, true)});
            }
            add(SetAtlas::json(a));
        }
        return prepared;
    }

    // The caption is removed because stretching the middle of the picture would distort it. The
    // insets and text colours below still come from the full design.
    const ButtonDesign plain = ButtonSet::withoutCaption(design);
    for (const auto state : r.states) {
        add(png(set_.render(plain, state, r.hover)));
    }
    if (r.css) {
        SetStyleSheet::Nine n;
        n.className = base;
        n.width = w;
        n.height = h;
        for (const auto state : r.states) {
            n.states.push_back(SetStyleSheet::NineState{state, fileName(ninePath(output, state)),
                                                        NineSlice::insets(design, state),
                                                        textColour(design, state)});
        }
        add(SetStyleSheet::nineSlice(n));
    }
    if (r.atlas) {
        // There is no common sheet here: each frame is a picture of its own, starting at 0, 0, and
        // the atlas size is that of one picture.
        SetAtlas::Atlas a;
        a.width = w;
        a.height = h;
        for (const auto state : r.states) {
            a.frames.push_back(SetAtlas::Frame{state, fileName(ninePath(output, state)), 0, 0, w, h,
                                               NineSlice::insets(design, state),
                                               NineSlice::exactness(design, state, false)});
        }
        add(SetAtlas::json(a));
    }
    return prepared;
}

ButtonExporter::Result SetExport::Prepared::write(std::string* failedPath) const {
    ButtonExporter::Result result;
    for (const File& f : files) {
        // Set before the write, so that if writeFile throws, the caller can read which file it
        // was. Files written earlier in the loop stay on disk.
        if (failedPath != nullptr) {
            *failedPath = f.path;
        }
        ButtonExporter::writeFile(f.path, f.bytes, ExportError::Picture::Normal);
        result.files.push_back(f.path);
    }
    // An empty path tells the caller that every file was written.
    if (failedPath != nullptr) {
        failedPath->clear();
    }
    result.statusText = statusText;
    return result;
}

} // namespace tessaly

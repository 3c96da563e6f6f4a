#include "core/sets/setexport.h"

#include <algorithm>
#include <limits>
#include <new>

#include "core/base/atomicfile.h"
#include "core/base/errortext.h"
#include "core/base/filenames.h"
#include "core/export/exporterror.h"
#include "core/export/pngwriter.h"
#include "core/export/webpwriter.h"
#include "core/render/bevelshader.h"
#include "core/sets/cssbevel.h"
#include "core/sets/nineslice.h"
#include "core/sets/setatlas.h"
#include "core/sets/setstylesheet.h"

namespace tessaly {
namespace {

std::string hiDpiPath(const std::string& output, uint32_t scale) {
    return SetExport::stem(output) + "@" + std::to_string(scale) + "x" +
           FileNames::extension(output);
}

std::string ninePath(const std::string& output, ButtonSet::State state) {
    return SetExport::stem(output) + "-" + std::string(ButtonSet::name(state)) + ".png";
}

std::string ninePatchPath(const std::string& output, ButtonSet::State state) {
    return SetExport::stem(output) + "-" + std::string(ButtonSet::name(state)) + ".9.png";
}

bool writesHiDpi(const SetExport::Request& r) {
    return r.kind == SetExport::Kind::Sheet && r.scale >= 2;
}

bool wants(const SetExport::Request& r, SetAtlas::Text text) {
    return std::find(r.texts.begin(), r.texts.end(), text) != r.texts.end();
}

// A 9-slice set stacks its pictures into one sheet for whatever describes frames in one.
bool writesStacked(const SetExport::Request& r) {
    return r.kind == SetExport::Kind::NineSlice && (r.atlas || !r.texts.empty());
}

// The pictures stacked top to bottom, all of one size: a 9-slice set's sheet.
Picture stacked(const std::vector<Picture>& pictures) {
    const uint32_t w = pictures.empty() ? 0 : pictures.front().width;
    const uint32_t h = pictures.empty() ? 0 : pictures.front().height;
    Picture out(w, static_cast<uint32_t>(uint64_t(h) * pictures.size()));
    std::size_t at = 0;
    for (const Picture& p : pictures) {
        std::copy(p.rgb.begin(), p.rgb.end(), out.rgb.begin() + static_cast<std::ptrdiff_t>(at));
        at += p.rgb.size();
    }
    return out;
}

// The atlas of states stacked top to bottom in one column of w × h cells.
SetAtlas::Atlas columnAtlas(const ButtonDesign& design, const std::vector<ButtonSet::State>& states,
                            const std::string& image, const std::string& name, uint32_t scale,
                            bool withCaption) {
    SetAtlas::Atlas a;
    const uint32_t w = design.buttonwidth;
    const uint32_t h = design.buttonheight;
    a.image = image;
    a.width = w;
    a.height = static_cast<uint32_t>(uint64_t(h) * states.size());
    a.scale = scale;
    for (std::size_t i = 0; i < states.size(); ++i) {
        const auto state = states[i];
        a.frames.push_back(
            SetAtlas::Frame{name + "-" + std::string(ButtonSet::name(state)), 0,
                            static_cast<uint32_t>(i * h), w, h, NineSlice::insets(design, state),
                            NineSlice::exactness(design, state, withCaption), state});
    }
    return a;
}

// The caption colour a page shows in each look of a 9-slice button.
Rgb textColour(const ButtonDesign& d, ButtonSet::State state) {
    switch (state) {
    case ButtonSet::State::Pressed:
        return LookFormula(d, LookFormula::Look::Pressed).captionColour(d);
    case ButtonSet::State::Disabled:
        return ButtonSet::kDisabledText;
    case ButtonSet::State::Normal:
    case ButtonSet::State::Hover:
    case ButtonSet::State::Focus:
        break;
    }
    return LookFormula(d, LookFormula::Look::Normal).captionColour(d);
}

} // namespace

std::string SetExport::stem(const std::string& output) {
    const std::string ext = FileNames::extension(output);
    return output.substr(0, output.size() - ext.size());
}

std::vector<std::string> SetExport::paths(const Request& r, const std::string& output) {
    std::vector<std::string> out;
    if (r.kind == Kind::CssBevel) {
        return {stem(output) + ".css"};
    }
    if (r.kind == Kind::Sheet) {
        out.push_back(output);
        if (writesHiDpi(r)) {
            out.push_back(hiDpiPath(output, r.scale));
        }
    } else {
        for (const auto state : r.states) {
            out.push_back(ninePath(output, state));
        }
        if (r.ninePatch) {
            for (const auto state : r.states) {
                out.push_back(ninePatchPath(output, state));
            }
        }
    }
    if (r.css) {
        out.push_back(stem(output) + ".css");
    }
    if (writesStacked(r)) {
        out.push_back(stem(output) + ".png");
    }
    if (r.atlas) {
        out.push_back(stem(output) + ".json");
        if (writesHiDpi(r)) {
            out.push_back(stem(hiDpiPath(output, r.scale)) + ".json");
        }
    }
    for (const SetAtlas::TextFormat& row : SetAtlas::textFormats()) {
        if (wants(r, row.text)) {
            out.push_back(stem(output) + row.extension);
        }
    }
    if (r.webp) {
        const std::size_t written = out.size();
        for (std::size_t i = 0; i < written; ++i) {
            const std::string& f = out[i];
            if (FileNames::extension(f) == ".png" && !f.ends_with(".9.png")) {
                out.push_back(webpPath(f));
            }
        }
    }
    return out;
}

std::string SetExport::webpPath(const std::string& png) {
    return stem(png) + ".webp";
}

std::string SetExport::statusText(Kind kind) {
    switch (kind) {
    case Kind::Sheet:
        return "Button exported as a button set";
    case Kind::NineSlice:
        break;
    case Kind::CssBevel:
        return "Button exported as a CSS bevel";
    }
    return "Button exported as a 9-slice set";
}

ButtonDesign SetExport::scaled(ButtonDesign d, uint32_t n) {
    // Saturated: a file may hold any 32-bit caption size, and a product that wrapped would
    // draw the N-times caption tiny or not at all. The renderer caps sizes far below the
    // limits, so a saturated size draws as the 1x one does: the largest it draws.
    const auto times = [n](auto v) {
        using T = decltype(v);
        return static_cast<T>(std::clamp<int64_t>(int64_t(v) * n, std::numeric_limits<T>::min(),
                                                  std::numeric_limits<T>::max()));
    };
    d.buttonwidth = times(d.buttonwidth);
    d.buttonheight = times(d.buttonheight);
    d.depth = times(d.depth);
    d.textwidth = times(d.textwidth);
    d.textheight = times(d.textheight);
    return d;
}

SetExport::SetExport(TextRenderer& text, Rgb buttonFace) : set_(text, buttonFace) {}

SetExport::Prepared SetExport::prepare(const ButtonDesign& design, const ButtonDesign& hiDpi,
                                       const Request& r, const std::string& output,
                                       Encoding encoding) {
    using P = ExportError::Picture;
    Prepared prepared;
    prepared.statusText = statusText(r.kind);
    const std::vector<std::string> names = paths(r, output);
    std::size_t next = 0;
    auto add = [&](std::string bytes) {
        prepared.files.push_back(File{names[next++], std::move(bytes), std::nullopt});
    };
    // The pictures of the WebP twins, in the order of their PNGs; encoded at the end.
    std::vector<Picture> webps;
    auto addPng = [&](Picture picture) {
        if (r.webp) {
            webps.push_back(picture);
        }
        if (encoding == Encoding::Deferred) {
            prepared.files.push_back(File{names[next++], {}, std::move(picture)});
        } else {
            add(encodePng(picture));
        }
    };
    // Encoded at once also when the PNGs are deferred: a batch's writer threads encode PNG.
    auto addWebps = [&] {
        for (const Picture& picture : webps) {
            add(ExportError::guard(P::Normal, [&] { return WebpWriter::encode(picture); }));
        }
    };
    auto ninePatchPng = [](const Picture& picture, const NineSlice::Insets& insets) {
        return ExportError::guard(P::Normal, [&] {
            return PngWriter::encodeRgba(picture.width + 2, picture.height + 2,
                                         NineSlice::ninePatch(picture, insets).data());
        });
    };
    const uint32_t w = design.buttonwidth;
    const uint32_t h = design.buttonheight;
    const std::string base = FileNames::name(stem(output));
    auto addTexts = [&](const SetAtlas::Atlas& atlas) {
        for (const SetAtlas::TextFormat& row : SetAtlas::textFormats()) {
            if (wants(r, row.text)) {
                add(row.write({atlas}));
            }
        }
    };

    if (r.kind == Kind::CssBevel) {
        if (const std::string refused = CssBevel::refusal(design); !refused.empty()) {
            throw ExportError(refused, P::Normal);
        }
        add(CssBevel::css(design, base, r.hover));
        return prepared;
    }
    if (r.kind == Kind::Sheet) {
        addPng(set_.sheet(design, r.states, r.hover));
        if (writesHiDpi(r)) {
            addPng(set_.sheet(hiDpi, r.states, r.hover));
        }
        if (r.css) {
            SetStyleSheet::Sheet s;
            s.className = base;
            s.image = FileNames::name(output);
            s.hiDpiImage =
                writesHiDpi(r) ? FileNames::name(hiDpiPath(output, r.scale)) : std::string();
            s.scale = r.scale;
            s.width = w;
            s.height = h;
            s.states = r.states;
            if (r.webp) {
                s.webpImage = FileNames::name(webpPath(output));
                s.webpHiDpiImage =
                    writesHiDpi(r) ? FileNames::name(webpPath(hiDpiPath(output, r.scale))) : "";
            }
            add(SetStyleSheet::sheet(s));
        }
        const SetAtlas::Atlas atlas =
            columnAtlas(design, r.states, FileNames::name(output), base, 1, true);
        if (r.atlas) {
            add(SetAtlas::json(atlas));
            if (writesHiDpi(r)) {
                // The twin's own atlas, which engines pick by its "@Nx" name and its scale.
                add(SetAtlas::json(columnAtlas(hiDpi, r.states,
                                               FileNames::name(hiDpiPath(output, r.scale)), base,
                                               r.scale, true)));
            }
        }
        addTexts(atlas);
        addWebps();
        return prepared;
    }

    // A border-image whose slices meet has nothing to stretch: the page would lay out a
    // border as wide as the depth (millions of pixels for a file's largest) around an
    // empty middle. Refused before anything is rendered; the pictures alone stay possible.
    if (r.css) {
        for (const auto state : r.states) {
            if (!NineSlice::hasMiddle(design, state)) {
                throw ExportError(noNineSliceMiddleText(design.depth, w, h), P::Normal);
            }
        }
    }
    const ButtonDesign plain = ButtonSet::withoutCaption(design);
    std::vector<Picture> pictures;
    for (const auto state : r.states) {
        pictures.push_back(set_.render(plain, state, r.hover));
        addPng(pictures.back());
    }
    if (r.ninePatch) {
        for (std::size_t i = 0; i < r.states.size(); ++i) {
            add(ninePatchPng(pictures[i], NineSlice::insets(design, r.states[i])));
        }
    }
    if (r.css) {
        SetStyleSheet::Nine n;
        n.className = base;
        n.width = w;
        n.height = h;
        for (const auto state : r.states) {
            if (state == ButtonSet::State::Focus) {
                const ButtonSet::FocusRing ring = ButtonSet::focusRing(design);
                const int32_t k = ring.left; // the same on every side
                n.focus = SetStyleSheet::FocusMark{NineSlice::Insets{k, k, k, k},
                                                   ButtonSet::focusColour(design)};
                continue;
            }
            n.states.push_back(SetStyleSheet::NineState{
                state, FileNames::name(ninePath(output, state)), NineSlice::insets(design, state),
                textColour(design, state),
                r.webp ? FileNames::name(webpPath(ninePath(output, state))) : std::string()});
        }
        add(SetStyleSheet::nineSlice(n));
    }
    if (writesStacked(r)) {
        // Engines load one texture per atlas: the state pictures again, as one sheet.
        addPng(stacked(pictures));
        const SetAtlas::Atlas atlas =
            columnAtlas(design, r.states, FileNames::name(stem(output)) + ".png", base, 1, false);
        if (r.atlas) {
            add(SetAtlas::json(atlas));
        }
        addTexts(atlas);
    }
    addWebps();
    return prepared;
}

std::string SetExport::encodePng(const Picture& picture) {
    // Sets are the files pages and games load many of: the smallest the writer makes.
    return ExportError::guard(ExportError::Picture::Normal, [&] {
        return PngWriter::encode(picture, PngWriter::Effort::Smallest);
    });
}

void SetExport::File::encode() {
    if (picture) {
        bytes = encodePng(*picture);
        picture.reset();
    }
}

ButtonExporter::Result SetExport::Prepared::write(std::string* failedPath) const {
    if (std::any_of(files.begin(), files.end(), [](const File& f) { return f.picture; })) {
        Prepared encoded = *this;
        for (File& f : encoded.files) {
            f.encode();
        }
        return encoded.write(failedPath);
    }
    // Replaced as a unit: every file staged (checked and written to its temporary file)
    // and flushed before the first rename, so that a failure up to there leaves the
    // previous set as it was. Devices and FIFOs are written in place after that.
    AtomicFile::Batch batch;
    std::vector<AtomicFile::Batch::File> staged(files.size());
    std::vector<bool> stream(files.size(), false);
    auto fail = [&](std::size_t i, const AtomicFile::Failure& failure) {
        for (const AtomicFile::Batch::File& f : staged) {
            batch.discard(f);
        }
        if (failedPath != nullptr) {
            *failedPath = files[i].path;
        }
        throw ButtonExporter::writeError(files[i].path, failure, ExportError::Picture::Normal);
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        stream[i] = AtomicFile::writesInPlace(files[i].path);
        if (stream[i]) {
            continue;
        }
        if (const auto failure = batch.stage(files[i].path, files[i].bytes, staged[i])) {
            fail(i, *failure);
        }
    }
    std::vector<const AtomicFile::Batch::File*> all;
    for (const AtomicFile::Batch::File& f : staged) {
        all.push_back(&f);
    }
    const auto durable = batch.barrier(all);
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (durable[i]) {
            fail(i, *durable[i]);
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (stream[i]) {
            if (const auto failure = AtomicFile::write(files[i].path, files[i].bytes)) {
                fail(i, *failure);
            }
        }
    }
    const AtomicFile::Batch::Committed done = batch.commit(staged);
    if (done.failure) {
        // Rare (the folder changed under the export): the files before it are in place.
        std::size_t i = 0;
        for (std::size_t seen = 0; i < files.size(); ++i) {
            if (!staged[i].temporary.empty() && seen++ == done.renamed) {
                break;
            }
        }
        if (failedPath != nullptr) {
            *failedPath = files[i].path;
        }
        throw ButtonExporter::writeError(files[i].path, *done.failure,
                                         ExportError::Picture::Normal);
    }
    ButtonExporter::Result result;
    for (const File& f : files) {
        result.files.push_back(f.path);
    }
    if (failedPath != nullptr) {
        failedPath->clear();
    }
    result.statusText = statusText;
    return result;
}

} // namespace tessaly

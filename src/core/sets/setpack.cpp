/*
 * Turns several button designs into shared texture sheets with the CSS, atlas and engine texts
 * that describe them. Each design is first rendered into a member, the members are placed as
 * blocks, then their pixels are drawn and encoded sheet by sheet and the text files are made from
 * the same layout. Pixels and text agree only because both take positions from that layout and the
 * same row step, so one request and one member order must serve the whole run. Layout places are
 * matched to members by index.
 */
#include "core/sets/setpack.h"

#include <algorithm>
#include <new>

#include "core/base/errortext.h"
#include "core/base/filenames.h"
#include "core/export/exporterror.h"
#include "core/export/pngwriter.h"
#include "core/sets/nineslice.h"
#include "core/sets/setatlas.h"
#include "core/sets/setstylesheet.h"

namespace tessaly {
namespace {

// Pixels from one state's top to the next one's in a member's block.
uint32_t stride(const SetPack::Member& m, const SheetPacker::Options& o) {
    // Between two stacked pictures lie the lower edge of one, the upper edge of the next and the
    // padding. With height 20, extrusion 1 and padding 2 the step is 24.
    return m.design.buttonheight + 2 * o.extrude + o.padding;
}

// The picture at (x, y) of a sheet `width` pixels wide, its edge pixels repeated
// `extrude` pixels outward.
void draw(uint8_t* rgba, uint32_t width, const SetPack::PictureView& p, uint32_t x, uint32_t y,
          uint32_t extrude) {
    // Signed 64-bit, so that the loops can start at -e; an unsigned negation would wrap to a huge
    // number.
    const int64_t e = extrude;
    for (int64_t dy = -e; dy < int64_t(p.height) + e; ++dy) {
        // Clamping makes the rows outside the picture repeat its first or last row: with height 20
        // and extrusion 2, dy runs from -2 to 21 and reads rows 0, 0, 0, 1 and so on to 19, 19,
        // 19. The picture must be at least one pixel high and wide.
        const auto sy = static_cast<uint32_t>(std::clamp<int64_t>(dy, 0, p.height - 1));
        // The frame's rectangle, extrusion included, lies inside the canvas: row and
        // column are never negative.
        const auto row = static_cast<std::size_t>(int64_t(y) + dy);
        const auto column = static_cast<std::size_t>(int64_t(x) - e);
        uint8_t* out = rgba + (row * width + column) * 4;
        for (int64_t dx = -e; dx < int64_t(p.width) + e; ++dx) {
            const auto sx = static_cast<uint32_t>(std::clamp<int64_t>(dx, 0, p.width - 1));
            const uint8_t* c = p.rgb + (std::size_t(sy) * p.width + sx) * 3;
            out[0] = c[0];
            out[1] = c[1];
            out[2] = c[2];
            // Only frame pixels become opaque; the gaps keep whatever the buffer held before.
            out[3] = 255;
            out += 4;
        }
    }
}

} // namespace

SetPack::SetPack(TextRenderer& text, Rgb buttonFace) : set_(text, buttonFace) {}

uint32_t SetPack::blockHeight(const Member& m, const Request& r) {
    const SheetPacker::Options& o = r.layout;
    const auto n = static_cast<uint32_t>(r.states.size());
    // The last state has no gap after it, so one gap is taken off: three states with a step of 24
    // and a gap of 4 give 68. The outermost extrusion is not counted. Without the test for zero
    // states the unsigned subtraction could wrap.
    return n == 0 ? 0 : n * stride(m, o) - 2 * o.extrude - o.padding;
}

std::string SetPack::statusText() {
    return "Buttons exported as a packed set";
}

std::string SetPack::sheetPath(const std::string& output, std::size_t index, std::size_t count) {
    if (count == 1) {
        return output;
    }
    return SetExport::stem(output) + "-" + std::to_string(index + 1) + FileNames::extension(output);
}

SetPack::Member SetPack::render(const std::string& name, const ButtonDesign& design,
                                const Request& r) {
    Member m{name, design, {}};
    // Pictures follow the order of the requested states; drawing and the text files both rely on
    // position k meaning the same state.
    for (const auto state : r.states) {
        m.pictures.push_back(set_.render(design, state, r.hover));
    }
    // Checked per design, so the error can give the size of the block that is too large before any
    // placing starts.
    if (!SheetPacker::fits(design.buttonwidth, blockHeight(m, r), r.layout)) {
        const uint32_t limit = SheetPacker::sideLimit(r.layout);
        throw Error(
            statesDoNotFitText(design.buttonwidth, blockHeight(m, r), r.layout.extrude, limit));
    }
    return m;
}

SheetPacker::Layout SetPack::place(const std::vector<Member>& members, const Request& r) {
    std::vector<SheetPacker::Block> blocks;
    blocks.reserve(members.size());
    for (const Member& m : members) {
        // Only name and size go in, so this works on members whose pictures were dropped.
        blocks.push_back({m.name, m.design.buttonwidth, blockHeight(m, r)});
    }
    return SheetPacker::place(blocks, r.layout);
}

void SetPack::draw(uint8_t* rgba, const SheetPacker::Layout& layout, const Member& m,
                   std::size_t index, const Request& r) {
    std::vector<PictureView> views;
    views.reserve(m.pictures.size());
    for (const Picture& p : m.pictures) {
        // The views borrow the member's pixels, which must stay in place until drawing ends.
        views.push_back({p.width, p.height, p.rgb.data()});
    }
    draw(rgba, layout, m, index, r, views);
}

void SetPack::draw(uint8_t* rgba, const SheetPacker::Layout& layout, const Member& m,
                   std::size_t index, const Request& r, std::span<const PictureView> pictures) {
    const SheetPacker::Place& at = layout.places[index];
    for (std::size_t k = 0; k < pictures.size(); ++k) {
        // The qualified name is needed because the member functions called draw hide the free one.
        // The position is that of the picture itself; its extrusion reaches outward from there.
        tessaly::draw(rgba, layout.sheets[at.sheet].width, pictures[k], at.x,
                      at.y + static_cast<uint32_t>(k) * stride(m, r.layout), r.layout.extrude);
    }
}

std::string SetPack::encodeSheet(uint32_t width, uint32_t height, const uint8_t* rgba) {
    return ExportError::guard(ExportError::Picture::Normal,
                              [&] { return PngWriter::encodeRgba(width, height, rgba); });
}

SetExport::Prepared SetPack::prepare(const std::vector<Member>& members, const Request& r,
                                     const std::string& output) {
    const SheetPacker::Layout layout = place(members, r);
    const std::size_t count = layout.sheets.size();

    SetExport::Prepared prepared;
    prepared.statusText = statusText();
    for (std::size_t s = 0; s < count; ++s) {
        // The vector starts zeroed, which makes undrawn pixels transparent. Widening the first
        // factor keeps the product out of 32 bits, where 32768 x 32768 x 4 would wrap to 0.
        std::vector<uint8_t> rgba(std::size_t(layout.sheets[s].width) * layout.sheets[s].height *
                                  4);
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (layout.places[i].sheet == s) {
                draw(rgba.data(), layout, members[i], i, r);
            }
        }
        // The bytes are complete here and no picture is attached, so nothing is left to encode at
        // writing time.
        prepared.files.push_back(
            {sheetPath(output, s, count),
             encodeSheet(layout.sheets[s].width, layout.sheets[s].height, rgba.data())});
    }
    for (SetExport::File& f : textFiles(members, layout, r, output)) {
        prepared.files.push_back(std::move(f));
    }
    return prepared;
}

std::vector<SetExport::File> SetPack::textFiles(const std::vector<Member>& members,
                                                const SheetPacker::Layout& layout, const Request& r,
                                                const std::string& output) {
    const SheetPacker::Options& o = r.layout;
    const std::size_t count = layout.sheets.size();
    std::vector<SetExport::File> files;
    if (r.css) {
        std::string css;
        for (std::size_t i = 0; i < members.size(); ++i) {
            const Member& m = members[i];
            const SheetPacker::Place& at = layout.places[i];
            SetStyleSheet::Sheet sheet;
            sheet.className = m.name;
            // Taken from the member's own sheet, so classes in the one style sheet can point to
            // different pictures.
            sheet.image = FileNames::name(sheetPath(output, at.sheet, count));
            sheet.width = m.design.buttonwidth;
            sheet.height = m.design.buttonheight;
            sheet.states = r.states;
            for (std::size_t k = 0; k < r.states.size(); ++k) {
                // The same step as in drawing, so the cell starts at the picture's own corner,
                // inside its extrusion: a block at y 1 with a step of 24 has cells at 1, 25 and
                // 49.
                sheet.cells.emplace_back(at.x, at.y + static_cast<uint32_t>(k) * stride(m, o));
            }
            sheet.sheetWidth = layout.sheets[at.sheet].width;
            sheet.sheetHeight = layout.sheets[at.sheet].height;
            css += SetStyleSheet::sheet(sheet);
        }
        files.push_back({SetExport::stem(output) + ".css", std::move(css)});
    }

    // Engine texts are written from the atlas data too, so it is built even when no JSON file is
    // wanted.
    if (r.atlas || !r.texts.empty()) {
        auto atlasPath = [&](std::size_t s) {
            return SetExport::stem(sheetPath(output, s, count)) + ".json";
        };
        std::vector<SetAtlas::Atlas> atlases(count);
        for (std::size_t s = 0; s < count; ++s) {
            SetAtlas::Atlas& a = atlases[s];
            a.image = FileNames::name(sheetPath(output, s, count));
            a.width = layout.sheets[s].width;
            a.height = layout.sheets[s].height;
            for (std::size_t i = 0; i < members.size(); ++i) {
                const Member& m = members[i];
                const SheetPacker::Place& at = layout.places[i];
                if (at.sheet != s) {
                    continue;
                }
                for (std::size_t k = 0; k < r.states.size(); ++k) {
                    const auto state = r.states[k];
                    a.frames.push_back(SetAtlas::Frame{
                        m.name + "-" + std::string(ButtonSet::name(state)), at.x,
                        at.y + static_cast<uint32_t>(k) * stride(m, o), m.design.buttonwidth,
                        m.design.buttonheight, NineSlice::insets(m.design, state),
                        NineSlice::exactness(m.design, state, true), state});
                }
            }
            // Each atlas names its siblings but not itself: the first of three lists the second
            // and third, and a single sheet's list stays empty.
            for (std::size_t other = 0; other < count; ++other) {
                if (other != s) {
                    a.relatedMultiPacks.push_back(FileNames::name(atlasPath(other)));
                }
            }
            if (r.atlas) {
                files.push_back({atlasPath(s), SetAtlas::json(a)});
            }
        }
        // Walking the format table instead of the request fixes the file order and writes a format
        // asked for twice only once. It comes after the sheet loop because each text describes all
        // the atlases.
        for (const SetAtlas::TextFormat& row : SetAtlas::textFormats()) {
            if (std::find(r.texts.begin(), r.texts.end(), row.text) != r.texts.end()) {
                files.push_back({SetExport::stem(output) + row.extension, row.write(atlases)});
            }
        }
    }
    return files;
}

} // namespace tessaly

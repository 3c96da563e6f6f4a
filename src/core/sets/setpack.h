#pragma once
// One texture for a whole interface: every design's states on shared sheets, placed by
// SheetPacker, with one CSS class per design and one atlas per sheet whose frames are
// named DESIGN-STATE.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/base/rgb.h"
#include "core/render/buttondesign.h"
#include "core/sets/buttonset.h"
#include "core/sets/setexport.h"
#include "core/sets/sheetpacker.h"

namespace tessaly {

class TextRenderer;

class SetPack {
public:
    struct Request {
        std::vector<ButtonSet::State> states = ButtonSet::allStates();
        bool css = false;   ///< OUTPUT minus its extension + ".css", a class per design
        bool atlas = false; ///< an atlas per sheet, named like the sheet with ".json"
        /// Engine texts that can describe a pack (SetAtlas::TextFormat::packs), each one
        /// file OUTPUT minus its extension + the row's extension, for every sheet.
        std::vector<SetAtlas::Text> texts;
        std::optional<Rgb> hover;
        SheetPacker::Options layout;
    };

    /// One design's states as the pack places them: one block, the states stacked top
    /// to bottom with the padding and twice the extrusion between them, so a design's
    /// looks stay on one sheet and its CSS class names one picture.
    struct Member {
        std::string name; ///< the class and the frames' prefix
        ButtonDesign design;
        std::vector<Picture> pictures; ///< one per requested state
    };

    /// text draws the captions and must outlive this; buttonFace as for ButtonExporter.
    explicit SetPack(TextRenderer& text, Rgb buttonFace = kDefaultButtonFace);

    /// Renders the design's states. Throws ExportError (Picture::Normal) when a picture
    /// cannot be made, and Error when the design's block does not fit on a sheet.
    Member render(const std::string& name, const ButtonDesign& design, const Request& request);

    /// Places the members (in the order given; ties broken by name) and encodes every
    /// file: the sheets, then the CSS, then the atlases, then the engine texts. Throws
    /// ExportError (Picture:: Normal) when a sheet cannot be encoded.
    static SetExport::Prepared prepare(const std::vector<Member>& members, const Request& request,
                                       const std::string& output);

    /// The pieces of prepare(), for a caller that holds one sheet's pixels at a time:
    /// place the members (whose pictures may have been dropped: a member always stands for
    /// one picture per requested state), then for each sheet draw the members placed on it
    /// (with their pictures) into its transparent RGBA pixels and encode it, then make the
    /// CSS and atlas files. Members on one sheet may be drawn at once from several
    /// threads: their frames, extrusion included, never overlap.
    static SheetPacker::Layout place(const std::vector<Member>& members, const Request& request);
    /// The height of a member's block: its states stacked (one per requested state).
    static uint32_t blockHeight(const Member& member, const Request& request);
    /// Draws members[index]'s pictures at its place on its sheet, `rgba` being that sheet's
    /// pixels (layout.sheets[sheet].width wide).
    static void draw(uint8_t* rgba, const SheetPacker::Layout& layout, const Member& member,
                     std::size_t index, const Request& request);
    /// A rendered picture's pixels held elsewhere, as Picture holds them: width * height * 3
    /// bytes (red, green, blue), rows top to bottom.
    struct PictureView {
        uint32_t width = 0;
        uint32_t height = 0;
        const uint8_t* rgb = nullptr;
    };
    /// The same with the member's pictures (one per requested state, in order) given apart,
    /// for a caller that keeps them elsewhere.
    static void draw(uint8_t* rgba, const SheetPacker::Layout& layout, const Member& member,
                     std::size_t index, const Request& request,
                     std::span<const PictureView> pictures);
    /// The PNG file of a sheet. Throws ExportError (Picture::Normal).
    static std::string encodeSheet(uint32_t width, uint32_t height, const uint8_t* rgba);
    /// The CSS file, then one atlas per sheet, then the engine texts, as the request asks.
    static std::vector<SetExport::File> textFiles(const std::vector<Member>& members,
                                                  const SheetPacker::Layout& layout,
                                                  const Request& request,
                                                  const std::string& output);

    /// Sheet index (from 0) of count: OUTPUT itself for a single sheet, else OUTPUT minus
    /// its extension + "-N" (from 1) + the extension.
    static std::string sheetPath(const std::string& output, std::size_t index, std::size_t count);
    /// "Buttons exported as a packed set".
    static std::string statusText();

private:
    ButtonSet set_;
};

} // namespace tessaly

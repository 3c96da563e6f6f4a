#pragma once
// Writing a button set: a sprite sheet of the chosen states (with its CSS, atlas and a
// high-density twin), or one caption-less 9-slice picture per state (with CSS and atlas).
// The command-line exporter and the window's Export both go through here, so both write
// the same bytes for the same design and request.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/picture.h"
#include "core/base/rgb.h"
#include "core/export/buttonexporter.h"
#include "core/render/buttondesign.h"
#include "core/sets/buttonset.h"
#include "core/sets/setatlas.h"

namespace tessaly {

class TextRenderer;

class SetExport {
public:
    /// CssBevel: no pictures, one style sheet drawing the bevel (CssBevel).
    enum class Kind { Sheet, NineSlice, CssBevel };

    struct Request {
        Kind kind = Kind::Sheet;
        std::vector<ButtonSet::State> states = ButtonSet::allStates();
        bool css = false;   ///< OUTPUT minus its extension + ".css"
        bool atlas = false; ///< OUTPUT minus its extension + ".json"
        /// Engine texts (SetAtlas::textFormats()), each OUTPUT minus its extension + the
        /// row's extension, describing the 1x sheet; at most one of each extension.
        std::vector<SetAtlas::Text> texts;
        /// 9-slice only: also OUTPUT-STATE.9.png per state, the nine-patch form.
        bool ninePatch = false;
        std::optional<Rgb> hover; ///< the hover look's button colour; default lightened
        /// Sheet only: 2 or more also writes OUTPUT minus its extension + "@Nx" + extension,
        /// the sheet of the design rendered at N times its size.
        uint32_t scale = 1;
        /// Also a lossless WebP beside every PNG picture but the nine-patch ones (same name,
        /// ".webp"), which the CSS offers first; written after the other files.
        bool webp = false;
    };

    struct File {
        std::string path;
        std::string bytes;
        /// A PNG picture prepare() left to be encoded later (Encoding::Deferred); bytes is
        /// empty until encode() has run.
        std::optional<Picture> picture = std::nullopt;

        /// Encodes picture into bytes and drops it; does nothing without one. Runs on any
        /// thread (each file on one at a time). Throws ExportError (Picture::Normal).
        void encode();
    };
    /// When prepare() encodes the set's PNG pictures.
    enum class Encoding {
        Now,      ///< every file's bytes are there when prepare() returns
        Deferred, ///< PNG pictures left in File::picture, for the caller to encode
    };
    /// Everything one request writes, encoded and not yet written.
    struct Prepared {
        std::vector<File> files; ///< in the order written
        std::string statusText;
        /// Replaces the files as a unit: each is checked and written to a temporary file
        /// and flushed before the first is renamed into place, so a failure up to there
        /// leaves every previous file as it was. A file that fails throws ExportError
        /// (Picture::Normal) "Datei <path> kann nicht erstellt werden" or
        /// "Stream-Write-Fehler" and is named in failedPath when given (which ends empty on
        /// success). Pictures left unencoded are encoded first.
        ButtonExporter::Result write(std::string* failedPath = nullptr) const;
    };

    /// The files a request writes for output, in the order written: a sheet OUTPUT, then
    /// the high-density twin, the CSS, the atlas and the engine texts; a 9-slice set
    /// OUTPUT-STATE.EXT per state, then the CSS, the stacked sheet (with an atlas or an
    /// engine text), the atlas and the engine texts; then the WebP twins, in the order of
    /// their PNGs.
    static std::vector<std::string> paths(const Request& request, const std::string& output);
    /// output without the extension of its file-name part (FileNames::extensionDot).
    static std::string stem(const std::string& output);
    /// "Button exported as a button set" or "Button exported as a 9-slice set".
    static std::string statusText(Kind kind);

    /// The design at n times its size: width, height, depth and caption cell; the caption
    /// offsets are percentages and scale by themselves. The rule of every N-times picture.
    static ButtonDesign scaled(ButtonDesign design, uint32_t n);

    /// text draws the captions and must outlive this; buttonFace as for ButtonExporter.
    explicit SetExport(TextRenderer& text, Rgb buttonFace = kDefaultButtonFace);

    /// Renders and encodes the set. hiDpi is the design at request.scale times its size
    /// (the caller's scaling rule); it is used only for a sheet with scale >= 2. Throws
    /// ExportError (Picture::Normal) when a picture cannot be made. With Encoding::Deferred
    /// the PNG pictures (not the nine-patch ones) are rendered only, so that a batch can
    /// encode them on other threads while it renders the next design.
    Prepared prepare(const ButtonDesign& design, const ButtonDesign& hiDpi, const Request& request,
                     const std::string& output, Encoding encoding = Encoding::Now);

    /// The PNG file of a set's picture, at PngWriter::Effort::Smallest. Throws ExportError
    /// (Picture::Normal).
    static std::string encodePng(const Picture& picture);
    /// A PNG's path with ".webp" in place of its extension: the WebP beside it.
    static std::string webpPath(const std::string& png);

private:
    ButtonSet set_;
};

} // namespace tessaly

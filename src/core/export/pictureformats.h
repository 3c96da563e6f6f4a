#pragma once
// The picture formats a button can be exported in: one row each, read by the exporter
// (extension, encoder, copied rectangles, status text), the command line (format words,
// extensions, --help) and the window's export choices (ExportChoices, which name the
// formats the dialog offers). Adding a format is one enumerator, one row in
// pictureformats.cpp and its encoder.

#include <string>
#include <string_view>
#include <vector>

#include "core/base/options.h"
#include "core/base/picture.h"

namespace tessaly {

/// The key of a row of PictureFormats; the enumerators are in the rows' order.
enum class PictureFormat {
    Jpeg,
    Bitmap,
    Png,
    Webp,
};

class PictureFormats {
public:
    struct Row {
        PictureFormat format;
        /// The command line's word for the format, lower case ("jpg").
        std::string name;
        /// File extensions with their dot, lower case; the first one is written (".jpg"),
        /// every one names the format on the command line (".jpeg" too).
        std::vector<std::string> extensions;
        /// The format's name in the status text: "Button exported in <statusName> format".
        std::string statusName;
        /// A short description for --help and the manual ("JPEG (JFIF)").
        std::string description;
        /// The pressed picture is copied one pixel left and up of the button rectangle,
        /// as the designer's bitmap export does; otherwise from the button rectangle, as
        /// its JPEG export does.
        bool pressedOneUpLeft;
        /// The whole file for one picture; throws Error with the error box's text.
        std::string (*encode)(const Picture& picture, const Options& options);
    };

    /// Every row, in the order of the enumerators.
    static const std::vector<Row>& all();
    /// The row of a format.
    static const Row& of(PictureFormat format);
    /// The row whose name or one of whose extensions (without the dot) is word, in any
    /// case ("JPEG", "jpg", "Png"); nullptr when none is.
    static const Row* named(std::string_view word);

    /// The window's export file for the program's own filters (PNG, PNG at 2×, button
    /// set, 9-slice): the whole name is kept and only a known picture extension at its
    /// end (any format's, in any case: ".jpg", ".JPEG", ".bmp", ".png") is replaced, so
    /// "my.new.button" gives "my.new.button.png" and "ok.JPG" gives "ok.png". The
    /// first-dot cut of FileNames::exportName stays with the JPG and Bitmap filters, whose users
    /// have always seen it.
    static std::string keptExportName(const std::string& fileName, std::string_view extension);
};

} // namespace tessaly

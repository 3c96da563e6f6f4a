#pragma once
// The choices the window's export dialog offers, one row each, keyed by name: the
// picture formats the dialog shows under their own names, then the PNG pictures and the
// button sets. The dialog's filter list is the rows' descriptions in the rows' order, so
// the filter index it reports is turned into a row here and nowhere else. Adding a
// choice is one row in exportchoices.cpp, which declares everything about it (format,
// what it writes, how it names the files).

#include <string>
#include <string_view>
#include <vector>

#include "core/export/pictureformats.h"
#include "core/sets/setexport.h"

namespace tessaly {

class ExportChoices {
public:
    enum class Kind {
        Picture,   ///< the normal (and with exportpressed the pressed) picture
        Picture2x, ///< the same rendered at twice the size
        Sheet,     ///< a four-state sprite sheet with CSS and atlas
        NineSlice, ///< a four-state 9-slice set with CSS and atlas
    };
    /// How the name typed in the dialog becomes the written file's name.
    enum class Naming {
        /// Cut just before the first dot of the file-name part, then the choice's
        /// extension ("my.new.button" gives "my.jpg"), as the designer's first two
        /// filters always did.
        CutAtFirstDot,
        /// Kept whole; only a known picture extension at its end is replaced
        /// ("my.new.button" gives "my.new.button.png", "ok.jpg" gives "ok.png").
        KeepWholeName,
    };
    struct Choice {
        /// The row's key, lower case ("jpg", "png-2x", "sheet"); never shown.
        std::string name;
        std::string description; ///< the filter's text, shown with its pattern
        /// The pictures' format; its extension is the filter's pattern ("*.png") and the
        /// one the written names get.
        PictureFormat format;
        Kind kind;
        Naming naming;
    };
    /// Every file one export of a choice writes, named from the dialog's file name.
    struct Files {
        std::string picture;          ///< the picture, or the set's sheet (the name the user chose)
        std::string pressed;          ///< the pressed picture; empty when none is written
        std::vector<std::string> all; ///< every file, picture first, in the order written
    };

    /// Every choice, in the order of the dialog's filter list.
    static const std::vector<Choice>& all();
    /// The choice whose name is name (exactly); nullptr when none is.
    static const Choice* named(std::string_view name);
    /// The dialog's filter list: "JPG Picture|*.jpg|Windows Bitmap|*.bmp|PNG picture|*.png|
    /// ...", description and pattern of each choice, separated by vertical bars.
    static std::string dialogFilter();
    /// The choice of a filter index as the dialog reports it (1 is the first filter of
    /// dialogFilter); nullptr for any other index, which exports nothing.
    static const Choice* atFilterIndex(int filterIndex);
    /// The filter index that picks the choice named name in the dialog (1 for the first);
    /// throws std::invalid_argument for a name no choice has.
    static int filterIndex(std::string_view name);
    /// The first Picture choice of a format: the filter that exports plain pictures in it.
    static const Choice& pictureChoice(PictureFormat format);
    /// The set a Sheet or NineSlice choice writes: all states, CSS and atlas.
    static SetExport::Request setRequest(const Choice& choice);
    /// The files an export of choice writes for the dialog's file name chosen, named as
    /// the choice's naming says: the pressed picture only with withPressed (the options'
    /// exportpressed) and only for pictures; a set's files as SetExport::paths names them.
    static Files files(const Choice& choice, const std::string& chosen, bool withPressed);
};

} // namespace tessaly

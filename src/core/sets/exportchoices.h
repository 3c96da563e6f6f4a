#pragma once
// The choices the window's export dialog offers, one row per filter in the order of its
// filter list: each picture format the dialog shows (the format table's rows with a
// dialog name), then the PNG pictures and the button sets. The dialog's filter index
// picks a row here; nothing else counts filters. Adding a choice is one row.

#include <string>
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
    struct Choice {
        std::string description; ///< the filter's text, shown with its pattern
        /// The pictures' format; its extension is the filter's pattern ("*.png") and the
        /// one the written names get.
        PictureFormat format;
        Kind kind;
        /// The name typed in the dialog is kept whole and only a known picture extension
        /// at its end replaced ("my.new.button" gives "my.new.button.png"). False for the
        /// JPG and Bitmap filters, which cut it at its first dot ("my.jpg") as they always
        /// have.
        bool keepsWholeName;
    };
    /// Every file one export of a choice writes, named from the dialog's file name.
    struct Files {
        std::string picture;          ///< the picture, or the set's sheet (the name the user chose)
        std::string pressed;          ///< the pressed picture; empty when none is written
        std::vector<std::string> all; ///< every file, picture first, in the order written
    };

    /// Every choice, in the order of the dialog's filter list.
    static const std::vector<Choice>& all();
    /// The dialog's filter list: "JPG Picture|*.jpg|Windows Bitmap|*.bmp|PNG picture|*.png|
    /// ...", description and pattern of each choice, separated by vertical bars.
    static std::string dialogFilter();
    /// The choice of a filter index as the dialog reports it (1 is the first filter);
    /// nullptr for any other index, which exports nothing.
    static const Choice* atFilterIndex(int filterIndex);
    /// The first Picture choice of a format: the filter that exports plain pictures in it.
    static const Choice& pictureChoice(PictureFormat format);
    /// The set a Sheet or NineSlice choice writes: all states, CSS and atlas.
    static SetExport::Request setRequest(const Choice& choice);
    /// The files an export of choice writes for the dialog's file name chosen: the pressed
    /// picture only with withPressed (the options' exportpressed) and only for pictures;
    /// a set's files as SetExport::paths names them.
    static Files files(const Choice& choice, const std::string& chosen, bool withPressed);
};

} // namespace tessaly

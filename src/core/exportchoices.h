#pragma once
// The choices the window's export dialog offers, one row per filter in the order of its
// filter list: each picture format the dialog shows (the format table's rows with a
// dialog name), then the PNG pictures and the button sets. The dialog's filter index
// picks a row here; nothing else counts filters. Adding a choice is one row.

#include <string>
#include <vector>

#include "core/pictureformats.h"
#include "core/setexport.h"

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
    };

    /// Every choice, in the order of the dialog's filter list.
    static const std::vector<Choice>& all();
    /// The dialog's filter list: "JPG Picture|*.jpg|Windows Bitmap|*.bmp|PNG picture|*.png|
    /// ...", description and pattern of each choice, separated by vertical bars.
    static std::string dialogFilter();
    /// The choice of a filter index as the dialog reports it (1 is the first filter);
    /// nullptr for any other index, which exports nothing.
    static const Choice* atFilterIndex(int filterIndex);
    /// The set a Sheet or NineSlice choice writes: all states, CSS and atlas.
    static SetExport::Request setRequest(const Choice& choice);
};

} // namespace tessaly

#pragma once
// The design flags of the command line (--size, --colour, --caption, ...): what each one
// sets, applied on top of a design file or the start-up design. The flags and the fields
// they set come from the design field table (DesignFields).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/files/designfields.h"
#include "core/render/buttondesign.h"

namespace tessaly::cli {

struct DesignEdits {
    /// One field set by a flag: a number (Flag 1 for a switch, a Choice's word index) or
    /// a text (Windows-1252 for Text fields, the path as given for Path fields).
    struct Set {
        const DesignFields::Row* field;
        int64_t number = 0;
        std::string text;
    };

    std::vector<Set> sets;               ///< in command-line order; a later one wins
    std::optional<int32_t> depthPercent; ///< --depth-percent: depth derived as the slider does

    /// Sets the fields the flags name and leaves the others as design has them. The
    /// depth percentage comes last, so --depth-percent derives the depth from the final
    /// size exactly as the Depth slider does (capped at half the width); --size alone
    /// keeps the depth.
    void applyTo(ButtonDesign& design) const;
};

} // namespace tessaly::cli

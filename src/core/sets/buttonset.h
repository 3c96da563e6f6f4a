#pragma once
// The looks of one design that a web page or a game interface switches between: normal,
// hover, pressed and disabled, each the picture the exporter renders (never resampled),
// and the sprite sheet that stacks them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/picture.h"
#include "core/base/rgb.h"
#include "core/export/buttonexporter.h"
#include "core/render/buttondesign.h"

namespace tessaly {

class TextRenderer;

class ButtonSet {
public:
    /// Focus is only written when asked for (--states); the default list leaves it out.
    enum class State { Normal, Hover, Pressed, Disabled, Focus };

    /// normal, hover, pressed, disabled: the default list and order.
    static const std::vector<State>& allStates();
    /// "normal", "hover", "pressed", "disabled", "focus".
    static std::string_view name(State state);
    /// A comma-separated list of state names, in the order given. Throws Error for an empty
    /// list, an empty or unknown name, or a name given twice.
    static std::vector<State> parseStates(std::string_view list);

    /// The hover colour: each channel c (its low 8 bits) becomes c + (255 - c) div 4.
    static Rgb lightened(const ButtonDesign& design);
    /// The design whose normal picture is the hover look: its button colour is override
    /// when given, else lightened(design).
    static ButtonDesign hoverDesign(const ButtonDesign& design, std::optional<Rgb> override);
    /// The design without its caption, as a 9-slice picture is drawn.
    static ButtonDesign withoutCaption(ButtonDesign design);

    /// The keyboard-focus mark's ring: the rectangle of pixels max(depth, 1) in from each
    /// edge, one pixel inside the face (whose outermost pixels have edge distance depth).
    /// Empty (left > right or top > bottom) when the face is too small to hold it.
    struct FocusRing {
        int32_t left, top, right, bottom; ///< picture pixels, inclusive
        bool empty() const { return left > right || top > bottom; }
    };
    static FocusRing focusRing(const ButtonDesign& design);
    /// Whether the mark draws the ring's pixel at picture column x, row y: every other
    /// pixel, those whose column plus row is even, so the ring's top-left corner is drawn.
    static bool focusDot(int32_t x, int32_t y) { return (x + y) % 2 == 0; }
    /// The mark's colour: the design's caption colour, which is chosen to read on its face.
    static Rgb focusColour(const ButtonDesign& design);
    /// Draws the focus mark into a W x H picture of the design (any look, any size).
    static void drawFocusMark(Picture& picture, const ButtonDesign& design);

    /// Disabled text: a white copy one pixel right and down, the caption in grey over it.
    static constexpr Rgb kDisabledShadow{255, 255, 255};
    static constexpr Rgb kDisabledText{128, 128, 128};

    /// text draws the captions and must outlive the set; buttonFace as for ButtonExporter.
    explicit ButtonSet(TextRenderer& text, Rgb buttonFace = kDefaultButtonFace);

    /// One state's W x H picture. hover overrides the hover colour. Throws ExportError as
    /// ButtonExporter::render does.
    Picture render(const ButtonDesign& design, State state, std::optional<Rgb> hover = {});
    /// The states stacked top to bottom in the order given: W x (H * states.size()).
    Picture sheet(const ButtonDesign& design, const std::vector<State>& states,
                  std::optional<Rgb> hover = {});

private:
    Picture disabled(const ButtonDesign& design);

    TextRenderer& text_;
    ButtonExporter exporter_;
};

} // namespace tessaly

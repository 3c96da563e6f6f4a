#pragma once
// A design's bevel drawn by CSS alone: one class whose inset box-shadow layers paint the
// bevel ring by ring on an element of any size, over the face colour as its background,
// with the element's own text as its caption (selectable, read by assistive technology,
// recoloured by high-contrast modes). Exact wherever every bevel pixel's colour depends
// only on its distance to the edges and on which edge is nearest: a flat colour with any
// light position, fade-out and profile; not a texture.

#include <optional>
#include <string>

#include "core/base/rgb.h"
#include "core/render/buttondesign.h"

namespace tessaly {

class CssBevel {
public:
    /// Rings beyond this depth are not written (the style sheet would grow without end).
    static constexpr int32_t kMaxDepth = 1024;

    /// Why the design cannot be drawn this way, in the program's words; empty when it can.
    static std::string refusal(const ButtonDesign& design);

    /// The style sheet: class className (escaped as a CSS identifier) in the normal look,
    /// :hover (the button colour hover, by default ButtonSet::lightened), :active (the
    /// pressed look, drawn on a ::before one pixel larger than the element and placed by
    /// the parity of its width and height) and :disabled / .disabled (the normal look with
    /// the disabled caption colours), then a forced-colors rule. The design must pass
    /// refusal().
    static std::string css(const ButtonDesign& design, const std::string& className,
                           std::optional<Rgb> hover = std::nullopt);
};

} // namespace tessaly

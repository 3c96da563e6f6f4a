#include "core/nineslice.h"

namespace tessaly {
namespace {

// Pressed insets along one side of extent n for depth > 0. The pressed drawing's index e
// runs from 1 to n + 1 and its edge distances are e and n + 1 - e (0 for the extra line at
// e = n + 1); a column is bevel while either is below the depth. The bitmap rectangle
// holds e = n + 1 down to 2 for an even n (picture column x has e = n + 1 - x) and e = n
// down to 1 for an odd n (e = n - x). So the middle, where both distances reach the depth,
// starts at x = depth for an even n and at depth - 1 for an odd n, and ends depth - 2
// resp. depth - 1 columns before the far side.
struct Pair {
    int32_t nearSide;
    int32_t farSide;
};
Pair pressedSides(uint32_t n, int32_t depth) {
    if (n % 2 == 0) {
        return Pair{depth, depth >= 2 ? depth - 2 : 0};
    }
    return Pair{depth - 1, depth - 1};
}

} // namespace

NineSlice::Insets NineSlice::insets(const ButtonDesign& design, ButtonSet::State state) {
    const int32_t depth = design.depth;
    if (depth <= 0) {
        return Insets{};
    }
    if (state != ButtonSet::State::Pressed) {
        return Insets{depth, depth, depth, depth};
    }
    const Pair across = pressedSides(design.buttonwidth, depth);
    const Pair down = pressedSides(design.buttonheight, depth);
    return Insets{across.nearSide, down.nearSide, across.farSide, down.farSide};
}

bool NineSlice::hasMiddle(const ButtonDesign& design, ButtonSet::State state) {
    const Insets in = insets(design, state);
    return int64_t(in.left) + in.right < int64_t(design.buttonwidth) &&
           int64_t(in.top) + in.bottom < int64_t(design.buttonheight);
}

NineSlice::Exactness NineSlice::exactness(const ButtonDesign& design, ButtonSet::State state,
                                          bool withCaption) {
    if (withCaption && !design.buttontext.empty() && design.buttontext.front() != '\0') {
        return Exactness::None;
    }
    if (!hasMiddle(design, state)) {
        return Exactness::None;
    }
    if (state == ButtonSet::State::Pressed && design.depth > 0) {
        // An even side starts with the full-colour line the odd side lacks.
        return Exactness::SameParity;
    }
    return Exactness::Any;
}

std::string_view NineSlice::name(Exactness exactness) {
    switch (exactness) {
    case Exactness::Any:
        return "any";
    case Exactness::SameParity:
        return "same-parity";
    case Exactness::None:
        return "none";
    }
    return "none";
}

} // namespace tessaly

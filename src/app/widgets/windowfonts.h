#pragma once
// The window's fonts, asked for by their classic names. Where those are not installed,
// the faces tried next are the narrow sans-serif ones whose widths come closest, so the
// captions fit their controls; fontconfig resolves each name to an installed file and
// falls back to its default face when none of them exists.

#include <QFont>

namespace WindowFonts {

/// The window's face at pixelHeight pixels (11 for the controls).
QFont window(int pixelHeight);
/// The read-outs' small face, 9 pixels.
QFont readout();

} // namespace WindowFonts

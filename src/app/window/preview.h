#pragma once
// The window's preview: the surface the core's renderer draws the design into, covering
// the whole client area, and how a paint shows it. Drawing happens only on an edit or a
// press; a paint shows the surface and never renders anything itself.

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <string>

#include "core/render/buttonrenderer.h"
#include "core/render/designerstate.h"
#include "core/render/surface.h"

class QPainter;

namespace tessaly {
class TextRenderer;
} // namespace tessaly

class Preview {
public:
    /// repaint: schedules a paint of a part of the window that drawing changed.
    Preview(tessaly::DesignerState& state, tessaly::TextRenderer& text, tessaly::Rgb buttonFace,
            std::function<void(const QRect&)> repaint);

    const tessaly::Surface& surface() const { return surface_; }

    /// The normal look: mode 0 clears the preview area first, mode 1 only what the last
    /// button covered (its size is unchanged).
    void drawButton(int mode);
    /// The pressed look.
    void drawPressed();
    /// The caption alone, over the face as it is.
    void redrawCaption();
    /// The status bar's text naming the caption's characters no installed face has;
    /// empty when there are none, or when it was asked already for this caption and font
    /// (so that the status bar keeps what a handler wrote after it).
    QString missingGlyphsNotice();

    /// Paints the part r of the window at the device pixel ratio ratio.
    void paint(QPainter& painter, const QRect& r, qreal ratio) const;

private:
    /// Repaints the part of the preview the last drawing changed.
    void flush();
    /// Before a full render: erases what earlier renders drew outside the preview area.
    void eraseBeyondPreview();

    tessaly::DesignerState& state_;
    tessaly::TextRenderer& text_;
    tessaly::Surface surface_;
    QImage image_; ///< view of surface_'s pixels, no copy
    tessaly::ButtonRenderer renderer_;
    std::function<void(const QRect&)> repaint_;
    /// Everything drawn since the last full render began (the full render included).
    tessaly::Rect drawnSinceFullRender_;
    /// The caption and font the missing glyphs were last asked for.
    std::string missingAskedFor_;
};

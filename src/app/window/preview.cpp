#include "app/window/preview.h"

#include <QPainter>
#include <QRegion>

#include "app/widgets/wholepixelscale.h"
#include "app/window/designerui.h"
#include "core/base/errortext.h"
#include "core/render/textrenderer.h"

Preview::Preview(tessaly::DesignerState& state, tessaly::TextRenderer& text,
                 tessaly::Rgb buttonFace, std::function<void(const QRect&)> repaint)
    : state_(state), text_(text), surface_(tessaly::Surface::kClientArea, buttonFace),
      image_(reinterpret_cast<const uchar*>(surface_.data()), surface_.bounds().width(),
             surface_.bounds().height(), surface_.stride() * 4, QImage::Format_RGB32),
      renderer_(state.design, state.render, surface_, text), repaint_(std::move(repaint)) {}

void Preview::flush() {
    const tessaly::Rect r = surface_.takeDirty();
    if (!r.empty()) {
        drawnSinceFullRender_ = drawnSinceFullRender_.united(r);
        repaint_(QRect(r.left, r.top, r.width(), r.height()));
    }
}

void Preview::eraseBeyondPreview() {
    // A design larger than the preview area (files allow 1000 x 1000) draws beyond it,
    // where the renderers never erase: what the renders since the last full one left
    // there goes back to the button face, so no remains of an earlier design stay.
    const tessaly::Rect drawn = drawnSinceFullRender_;
    const tessaly::Rect& p = tessaly::ButtonRenderer::kPreviewArea;
    if (drawn.empty() || p.intersected(drawn) == drawn) {
        return;
    }
    const tessaly::Rect bands[] = {
        {drawn.left, drawn.top, drawn.right, p.top},
        {drawn.left, p.bottom, drawn.right, drawn.bottom},
        {drawn.left, p.top, p.left, p.bottom},
        {p.right, p.top, drawn.right, p.bottom},
    };
    surface_.resetClip();
    for (const tessaly::Rect& band : bands) {
        const tessaly::Rect r = band.intersected(drawn);
        if (!r.empty()) {
            surface_.fillRect(r, surface_.buttonFace());
        }
    }
    // Shown, but not counted as drawn: it needs no erasing again.
    const tessaly::Rect erased = surface_.takeDirty();
    repaint_(QRect(erased.left, erased.top, erased.width(), erased.height()));
}

void Preview::drawButton(int mode) {
    eraseBeyondPreview();
    drawnSinceFullRender_ = {};
    renderer_.drawbutton(mode);
    flush();
}

void Preview::drawPressed() {
    renderer_.drawbuttonpressed();
    flush();
}

void Preview::redrawCaption() {
    renderer_.redrawcaption();
    flush();
}

QString Preview::missingGlyphsNotice() {
    const tessaly::ButtonDesign& design = state_.design;
    const tessaly::LogFont font = tessaly::ButtonRenderer::captionFont(design);
    std::string key = tessaly::ButtonRenderer::drawnCaption(design);
    key += '\0' + font.faceName + '\0' + font.language + char('0' + font.weight / 100) +
           char('0' + font.italic);
    if (key == missingAskedFor_) {
        return {};
    }
    missingAskedFor_ = key;
    const std::vector<char32_t> missing = tessaly::ButtonRenderer::missingCharacters(design, text_);
    if (missing.empty()) {
        return {};
    }
    QString text = QString::fromStdString(tessaly::missingGlyphsText(missing));
    text[0] = text[0].toUpper();
    return text;
}

void Preview::paint(QPainter& p, const QRect& r, qreal ratio) const {
    // At a device pixel ratio other than 1 each pixel becomes a square of equal device
    // pixels, never a blend: a whole number of them, centred on the button's centre, so
    // at a fractional ratio the preview is drawn smaller (1 device pixel per pixel at 1.5)
    // rather than with pixels of uneven widths; what it then leaves uncovered is the
    // button face.
    if (WholePixelScale::factor(ratio) != ratio) {
        p.fillRect(r, DesignerUi::buttonFace());
    }
    const QPoint centre(tessaly::ButtonRenderer::kCentreX, tessaly::ButtonRenderer::kCentreY);
    WholePixelScale::draw(p, ratio, centre, centre, image_, r);
    // Beside the classic client area (the Extended panel's side) there is no surface:
    // the button face, under the panel.
    const QRect classic(0, 0, DesignerUi::kClientWidth, DesignerUi::kClientHeight);
    if (!classic.contains(r)) {
        for (const QRect& beyond : QRegion(r).subtracted(QRegion(classic))) {
            p.fillRect(beyond, DesignerUi::buttonFace());
        }
    }
}

#include "app/widgets/colourswatch.h"

#include <QPainter>

ColourSwatch::ColourSwatch(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void ColourSwatch::setColour(const QColor& colour) {
    const QColor opaque = colour.toRgb();
    const QColor c(opaque.red(), opaque.green(), opaque.blue());
    if (c != colour_) {
        colour_ = c;
        update();
    }
}

void ColourSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect outer = rect();
    QColor fill = colour_;
    if (!isEnabled()) {
        const QColor back = palette().color(QPalette::Window);
        fill = QColor((fill.red() + back.red()) / 2, (fill.green() + back.green()) / 2,
                      (fill.blue() + back.blue()) / 2);
    }
    // A frame (one pixel, two in the highlight colour while focused), a one-pixel light
    // ring inside it, so that a colour close to the frame's still shows its edge, and the
    // colour in the rest.
    const int frameWidth = hasFocus() ? 2 : 1;
    p.fillRect(outer, palette().color(hasFocus() ? QPalette::Highlight : QPalette::Shadow));
    const QRect ring = outer.adjusted(frameWidth, frameWidth, -frameWidth, -frameWidth);
    p.fillRect(ring, palette().color(QPalette::Light));
    p.fillRect(ring.adjusted(1, 1, -1, -1), isDown() ? fill.darker(115) : fill);
}

#pragma once
// Pictures drawn at a whole number of device pixels per picture pixel. At a fractional
// screen scale (QT_SCALE_FACTOR=1.5) Qt would spread each logical pixel over 1 or 2
// device pixels in turn, so a one-pixel bevel line would come out at uneven widths;
// drawn through here every picture pixel is a square of equal device pixels, always.

#include <QPoint>
#include <QRect>
#include <QtGlobal>

class QImage;
class QPainter;

class WholePixelScale {
public:
    /// Device pixels per picture pixel at a device pixel ratio: the largest whole
    /// number not above it, at least 1 (1 at 1.5, 2 at 2 and at 2.5).
    static int factor(qreal ratio);

    /// Where image pixel anchor lands: logical point at on the device pixel grid.
    static QPoint deviceAnchor(qreal ratio, QPoint at);

    /// Draws the part of image that falls into the logical rectangle exposed,
    /// nearest-neighbour, so that its pixel anchor has its top-left corner at logical
    /// point at (rounded to the device pixel grid) and every pixel is a square of
    /// magnification * factor(ratio) device pixels. The pixels are replicated here and
    /// drawn unscaled, so no scaler's rounding can make one block wider than another.
    /// The painter paints on a device of the given ratio with no world transform.
    static void draw(QPainter& painter, qreal ratio, QPoint at, QPoint anchor, const QImage& image,
                     const QRect& exposed, int magnification = 1);

    /// The image pixel draw() puts at device pixel device (which may lie outside the
    /// image: the caller checks).
    static QPoint sourcePixel(qreal ratio, QPoint at, QPoint anchor, QPoint device,
                              int magnification = 1);

    /// The logical size an image of size pixels takes at magnification, rounded up.
    static QSize logicalSize(qreal ratio, QSize pixels, int magnification = 1);
};

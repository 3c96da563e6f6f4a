#include "app/widgets/wholepixelscale.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

/// Floor division, for device pixels left of or above the anchor.
int floorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

int WholePixelScale::factor(qreal ratio) {
    // A ratio a rounding error below a whole number still counts as that number.
    return std::max(1, int(std::floor(ratio + 1e-6)));
}

QPoint WholePixelScale::deviceAnchor(qreal ratio, QPoint at) {
    return QPoint(qRound(at.x() * ratio), qRound(at.y() * ratio));
}

void WholePixelScale::draw(QPainter& painter, qreal ratio, QPoint at, QPoint anchor,
                           const QImage& image, const QRect& exposed, int magnification) {
    const int block = factor(ratio) * magnification;
    // The exposed device pixels, and the image pixels that cover them.
    const QRect device(
        QPoint(int(std::floor(exposed.left() * ratio)), int(std::floor(exposed.top() * ratio))),
        QPoint(int(std::ceil((exposed.right() + 1) * ratio)) - 1,
               int(std::ceil((exposed.bottom() + 1) * ratio)) - 1));
    const QRect source = QRect(sourcePixel(ratio, at, anchor, device.topLeft(), magnification),
                               sourcePixel(ratio, at, anchor, device.bottomRight(), magnification))
                             .intersected(image.rect());
    if (source.isEmpty()) {
        return;
    }
    if (block == 1 && ratio == 1.0) {
        // One device pixel per pixel and no scale at all: a plain copy.
        painter.drawImage(source.topLeft() - anchor + at, image, source);
        return;
    }
    const QImage from = image.convertToFormat(QImage::Format_RGB32);
    QImage blocks(source.width() * block, source.height() * block, QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        const auto* in =
            reinterpret_cast<const QRgb*>(from.constScanLine(source.top() + y)) + source.left();
        auto* out = reinterpret_cast<QRgb*>(blocks.scanLine(y * block));
        for (int x = 0; x < source.width(); ++x) {
            std::fill_n(out + x * block, block, in[x]);
        }
        for (int r = 1; r < block; ++r) {
            std::copy_n(out, blocks.width(),
                        reinterpret_cast<QRgb*>(blocks.scanLine(y * block + r)));
        }
    }
    // An image of the device's own ratio is drawn one device pixel per pixel.
    blocks.setDevicePixelRatio(ratio);
    const QPoint origin = deviceAnchor(ratio, at) + (source.topLeft() - anchor) * block;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QPointF(origin.x() / ratio, origin.y() / ratio), blocks);
    painter.restore();
}

QPoint WholePixelScale::sourcePixel(qreal ratio, QPoint at, QPoint anchor, QPoint device,
                                    int magnification) {
    const int block = factor(ratio) * magnification;
    const QPoint d = device - deviceAnchor(ratio, at);
    return anchor + QPoint(floorDiv(d.x(), block), floorDiv(d.y(), block));
}

QSize WholePixelScale::logicalSize(qreal ratio, QSize pixels, int magnification) {
    const int block = factor(ratio) * magnification;
    return QSize(int(std::ceil(pixels.width() * block / ratio)),
                 int(std::ceil(pixels.height() * block / ratio)));
}

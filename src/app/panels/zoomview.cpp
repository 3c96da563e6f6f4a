#include "app/panels/zoomview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

#include <algorithm>

#include "app/widgets/wholepixelscale.h"

ZoomView::ZoomView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
}

void ZoomView::setPicture(const QImage& picture, int magnification) {
    picture_ = picture;
    magnification_ = std::max(1, magnification);
    const QSize size =
        WholePixelScale::logicalSize(devicePixelRatioF(), picture_.size(), magnification_);
    setFixedSize(size.expandedTo(QSize(1, 1)));
    update();
}

QSize ZoomView::sizeHint() const {
    return WholePixelScale::logicalSize(devicePixelRatioF(), picture_.size(), magnification_);
}

void ZoomView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    // Where the picture's last blocks end short of the widget's edge (a fractional
    // scale rounds the widget up), the window's colour shows.
    p.fillRect(event->rect(), palette().window());
    WholePixelScale::draw(p, devicePixelRatioF(), QPoint(0, 0), QPoint(0, 0), picture_,
                          event->rect(), magnification_);
}

void ZoomView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (!down_) {
        down_ = true;
        emit held(true);
    }
}

void ZoomView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click is a press like any other.
    mousePressEvent(event);
}

void ZoomView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (down_ && event->buttons() == Qt::NoButton) {
        down_ = false;
        emit held(false);
    }
}

#include "app/shapewidget.h"

#include <QMouseEvent>
#include <QPainter>

ShapeWidget::ShapeWidget(QColor outline, QWidget* parent) : QWidget(parent), outline_(outline) {
    setCursor(Qt::PointingHandCursor);
}

void ShapeWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(outline_);
    const int w = width();
    const int h = height();
    // Four one-pixel bars, filled rather than stroked so no pen geometry can shift them.
    p.drawRect(0, 0, w, 1);
    p.drawRect(0, h - 1, w, 1);
    p.drawRect(0, 0, 1, h);
    p.drawRect(w - 1, 0, 1, h);
}

void ShapeWidget::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    emit mouseDown(pos.x(), pos.y());
}

// The second press of a double click counts as a press as well.
void ShapeWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void ShapeWidget::mouseReleaseEvent(QMouseEvent*) {
    emit mouseUp();
}

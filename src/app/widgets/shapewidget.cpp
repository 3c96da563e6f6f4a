#include "app/widgets/shapewidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

ShapeWidget::ShapeWidget(QColor outline, QWidget* parent) : QWidget(parent), outline_(outline) {
    setCursor(Qt::PointingHandCursor);
}

void ShapeWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(hasFocus() ? palette().color(QPalette::Highlight) : outline_);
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

bool ShapeWidget::isPressKey(const QKeyEvent* event) {
    return event->key() == Qt::Key_Space &&
           (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

void ShapeWidget::keyPressEvent(QKeyEvent* event) {
    if (!isPressKey(event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (!event->isAutoRepeat() && !keyHeld_) {
        keyHeld_ = true;
        emit keyDown();
    }
}

void ShapeWidget::keyReleaseEvent(QKeyEvent* event) {
    if (!isPressKey(event)) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    if (!event->isAutoRepeat() && keyHeld_) {
        keyHeld_ = false;
        emit keyUp();
    }
}

void ShapeWidget::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void ShapeWidget::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // A key held while the focus leaves never comes up here: end the press now.
    if (keyHeld_) {
        keyHeld_ = false;
        emit keyUp();
    }
    update();
}

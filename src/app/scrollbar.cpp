/*
 * A QScrollBar variant that reports programmatic range and position updates as a single change,
 * and gives a horizontal bar one sense of direction: Right, Up, Page Up and a wheel turned away
 * raise the value. Keys go first to stepKeys and the wheel is mirrored before Qt handles it; what
 * a vertical bar does not take here keeps Qt's own handling.
 */
#include "app/scrollbar.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWheelEvent>

#include <algorithm>

ScrollBar::ScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {
    // One unit per arrow click and per click in the track.
    setSingleStep(1);
    setPageStep(1);
    setTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setRange(0, 100);
    setValue(0);
}

// min must not exceed max, as std::clamp requires. Clamping in 64 bits comes before the cast, so
// 5000000000 in a range of 0 to 200 gives 200 instead of wrapping.
void ScrollBar::SetParams(qint64 position, int min, int max) {
    const int before = value();
    const int clamped = static_cast<int>(std::clamp<qint64>(position, min, max));
    {
        // setRange alone may clamp the old position and report an intermediate value.
        const QSignalBlocker block(this);
        setRange(min, max);
        setValue(clamped);
    }
    // Signals were blocked above, so the change is announced here: going from 80 to 20 with a new
    // maximum of 50 emits 20 once, never the intermediate 50.
    if (value() != before) {
        emit valueChanged(value());
    }
}

bool ScrollBar::stepKeys(QAbstractSlider* slider, QKeyEvent* event, bool upRaises) {
    // Arrow keys on the numeric keypad carry this modifier and must still count as plain keys.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier) {
        return false;
    }
    const bool horizontal = upRaises && slider->orientation() == Qt::Horizontal;
    switch (event->key()) {
    case Qt::Key_Left:
        slider->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return true;
    case Qt::Key_Right:
        slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return true;
    case Qt::Key_Up:
        if (horizontal) {
            slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        }
        // False on a vertical slider leaves the key to the caller, which passes it to Qt.
        return horizontal;
    case Qt::Key_Down:
        if (horizontal) {
            slider->triggerAction(QAbstractSlider::SliderSingleStepSub);
        }
        return horizontal;
    case Qt::Key_PageUp:
        if (horizontal) {
            slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
        }
        return horizontal;
    case Qt::Key_PageDown:
        if (horizontal) {
            slider->triggerAction(QAbstractSlider::SliderPageStepSub);
        }
        return horizontal;
    default:
        return false;
    }
}

void ScrollBar::keyPressEvent(QKeyEvent* event) {
    if (stepKeys(this, event, true)) {
        event->accept();
        return;
    }
    QScrollBar::keyPressEvent(event);
}

void ScrollBar::wheelEvent(QWheelEvent* event) {
    if (orientation() != Qt::Horizontal) {
        QScrollBar::wheelEvent(event);
        return;
    }
    const QPoint angle = event->angleDelta();
    const QPoint pixels = event->pixelDelta();
    // Only the vertical part changes sign, so a notch of 120 arrives as -120 while sideways
    // scrolling keeps its direction.
    QWheelEvent mirrored(event->position(), event->globalPosition(),
                         QPoint(pixels.x(), -pixels.y()), QPoint(angle.x(), -angle.y()),
                         event->buttons(), event->modifiers(), event->phase(), event->inverted(),
                         event->source(), event->pointingDevice());
    QScrollBar::wheelEvent(&mirrored);
    // Qt marks the copy, so its verdict must be carried back for an unused wheel turn to reach the
    // parent.
    event->setAccepted(mirrored.isAccepted());
}

void ScrollBar::paintEvent(QPaintEvent* event) {
    // The bar is painted first so that the focus frame lies on top.
    QScrollBar::paintEvent(event);
    if (!hasFocus()) {
        return;
    }
    QPainter p(this);
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    frame.rect = rect();
    frame.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &p, this);
}

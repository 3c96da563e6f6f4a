/*
 * Adapts QScrollBar so that on a horizontal bar up means more for keys and wheel, and a drag with
 * Shift held moves one unit per pixel. The handlers translate the input and pass it to Qt's own
 * slider code, which keeps the range and sends the signals. A fine drag spans the mouse handlers:
 * a press or move records an anchor pixel and position, later moves are measured from that anchor,
 * and the release ends it.
 */
#include "app/widgets/scrollbar.h"

#include <QKeyEvent>
#include <QMouseEvent>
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

void ScrollBar::SetParams(qint64 position, int min, int max) {
    const int before = value();
    // Clamped in 64 bits before narrowing, so 5000000000 with a maximum of 100 gives 100 instead
    // of a wrapped number. min must not exceed max, as std::clamp requires.
    const int clamped = static_cast<int>(std::clamp<qint64>(position, min, max));
    {
        // setRange alone may clamp the old position and report an intermediate value.
        const QSignalBlocker block(this);
        setRange(min, max);
        setValue(clamped);
    }
    // Listeners get one signal for the net change: from 80, a range of 0 to 50 with position 30
    // reports 30 and never 50. The blocker holds back rangeChanged as well, and that is not sent
    // afterwards.
    if (value() != before) {
        emit valueChanged(value());
    }
}

// Returns true only if it acted on the key, so the caller knows whether to pass the event on. Left
// and Right work in both orientations; the up, down and page keys are taken only on a horizontal
// slider with upRaises set.
bool ScrollBar::stepKeys(QAbstractSlider* slider, QKeyEvent* event, bool upRaises) {
    // Keypad arrows carry KeypadModifier and must still count as plain; Ctrl, Alt or Meta leaves
    // the key to the caller.
    const auto modifiers = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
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

// Qt's scroll bars move toward the minimum when the wheel turns up. Negating the vertical part
// reverses that on a horizontal bar: a notch of 120 arrives as -120, while sideways scrolling
// passes unchanged.
void ScrollBar::wheelEvent(QWheelEvent* event) {
    if (orientation() != Qt::Horizontal) {
        QScrollBar::wheelEvent(event);
        return;
    }
    const QPoint angle = event->angleDelta();
    const QPoint pixels = event->pixelDelta();
    QWheelEvent mirrored(event->position(), event->globalPosition(),
                         QPoint(pixels.x(), -pixels.y()), QPoint(angle.x(), -angle.y()),
                         event->buttons(), event->modifiers(), event->phase(), event->inverted(),
                         event->source(), event->pointingDevice());
    QScrollBar::wheelEvent(&mirrored);
    // The base class marked only the copy; without this its decision would not reach Qt, which
    // offers an ignored wheel event to the parent.
    event->setAccepted(mirrored.isAccepted());
}

int ScrollBar::along(const QMouseEvent* event) const {
    const QPoint p = event->position().toPoint();
    return orientation() == Qt::Horizontal ? p.x() : p.y();
}

void ScrollBar::mousePressEvent(QMouseEvent* event) {
    fineDrag_ = false;
    if (!(event->modifiers() & Qt::ShiftModifier)) {
        QScrollBar::mousePressEvent(event);
        return;
    }
    // Shift is no jump to the pointer (some styles take a Shift click in the track so): a
    // click in the track stays one unit, a press on the thumb grabs it.
    QMouseEvent plain(event->type(), event->position(), event->scenePosition(),
                      event->globalPosition(), event->button(), event->buttons(),
                      event->modifiers() & ~Qt::ShiftModifier, event->pointingDevice());
    QScrollBar::mousePressEvent(&plain);
    event->setAccepted(plain.isAccepted());
    // The thumb taken with Shift held: the fine drag starts at the press.
    if (isSliderDown()) {
        fineDrag_ = true;
        fineFromPixel_ = along(event);
        fineFromPosition_ = sliderPosition();
    }
}

void ScrollBar::mouseMoveEvent(QMouseEvent* event) {
    if (!isSliderDown() || !(event->modifiers() & Qt::ShiftModifier)) {
        // Shift let go: the thumb follows the pointer again.
        fineDrag_ = false;
        QScrollBar::mouseMoveEvent(event);
        return;
    }
    // Shift pressed in the middle of an ordinary drag: anchoring here lets the thumb go on from
    // where it is, without a jump.
    if (!fineDrag_) {
        fineDrag_ = true;
        fineFromPixel_ = along(event);
        fineFromPosition_ = sliderPosition();
    }
    // One unit per pixel, toward the maximum where the pointer moves toward it.
    const qint64 moved = qint64(along(event)) - fineFromPixel_;
    // With the anchor at pixel 40 and position 30, a pointer at pixel 47 gives 37, or 23 on an
    // inverted bar.
    const qint64 step = invertedAppearance() ? -moved : moved;
    // The anchor stays put at the limits, so pixels moved past an end must be moved back before
    // the thumb follows. With tracking on, this also updates value().
    setSliderPosition(
        static_cast<int>(std::clamp<qint64>(fineFromPosition_ + step, minimum(), maximum())));
    event->accept();
}

void ScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    fineDrag_ = false;
    QScrollBar::mouseReleaseEvent(event);
}

void ScrollBar::paintEvent(QPaintEvent* event) {
    QScrollBar::paintEvent(event);
    if (!hasFocus()) {
        return;
    }
    // Painted after the base class, so that the bar does not cover the focus frame.
    QPainter p(this);
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    frame.rect = rect();
    frame.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &p, this);
}

#include "app/scrollbar.h"

#include <QKeyEvent>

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
    const int clamped = static_cast<int>(std::clamp<qint64>(position, min, max));
    {
        // setRange alone may clamp the old position and report an intermediate value.
        const QSignalBlocker block(this);
        setRange(min, max);
        setValue(clamped);
    }
    if (value() != before) {
        emit valueChanged(value());
    }
}

bool ScrollBar::stepLeftRight(QAbstractSlider* slider, QKeyEvent* event) {
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier) {
        return false;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        slider->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return true;
    case Qt::Key_Right:
        slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return true;
    default:
        return false;
    }
}

void ScrollBar::keyPressEvent(QKeyEvent* event) {
    if (stepLeftRight(this, event)) {
        event->accept();
        return;
    }
    QScrollBar::keyPressEvent(event);
}

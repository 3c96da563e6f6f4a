#include "app/scrollbar.h"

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

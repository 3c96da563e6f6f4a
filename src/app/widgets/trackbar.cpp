#include "app/widgets/trackbar.h"

#include <QKeyEvent>

#include "app/widgets/scrollbar.h"

TrackBar::TrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setRange(0, 100);
    setSingleStep(1); // arrow keys
    setPageStep(2);   // page keys and clicks beside the thumb
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(5);
    setTracking(true);
    // Up, Page Up and the wheel turned away lower the level, as a Windows track bar
    // does; Left and Right are put back below.
    setInvertedControls(true);
    setFocusPolicy(Qt::StrongFocus);
    // actionTriggered comes for user actions only, after the slider position has moved
    // but before value() follows; Position() already holds the new value then.
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int) { emit Change(); });
    // The notification that ends a drag, even when the thumb is dropped where it was.
    connect(this, &QAbstractSlider::sliderReleased, this, &TrackBar::Change);
}

void TrackBar::keyPressEvent(QKeyEvent* event) {
    if (ScrollBar::stepKeys(this, event, false)) {
        event->accept();
        return;
    }
    QSlider::keyPressEvent(event);
}

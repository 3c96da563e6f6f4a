#include "app/trackbar.h"

TrackBar::TrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setRange(0, 100);
    setSingleStep(1); // arrow keys
    setPageStep(2);   // page keys and clicks beside the thumb
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(5);
    setTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // actionTriggered comes for user actions only, after the slider position has moved
    // but before value() follows; Position() already holds the new value then.
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int) { emit Change(); });
    // The notification that ends a drag, even when the thumb is dropped where it was.
    connect(this, &QAbstractSlider::sliderReleased, this, &TrackBar::Change);
}

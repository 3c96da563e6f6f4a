#pragma once
// Where a part of a slider (its thumb, a page area, an arrow) is drawn, in the slider's
// coordinates, as its style lays it out for the slider's present range and position.
// Tests press and drag there as a user would.

#include <QRect>
#include <QStyle>
#include <QStyleOptionSlider>

#include "app/widgets/scrollbar.h"

inline QRect scrollBarPart(ScrollBar* bar, QStyle::SubControl part) {
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
}

#pragma once
// Where a part of a slider (its thumb, a page area, an arrow) is drawn, in the slider's
// coordinates, as its style lays it out for the slider's present range and position, and
// a mouse event with the keys held, so that tests press and drag there as a user would.

#include <QApplication>
#include <QMouseEvent>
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

/// Sends w a left-button press, move or release at the point with the given buttons and
/// keys held (QTest's mouse functions take no keys for a move).
inline void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers modifiers) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, modifiers);
    QApplication::sendEvent(w, &e);
}

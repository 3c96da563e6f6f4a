/*
 * Runs the hints as a small state machine fed by an application-wide event filter that observes
 * events and never consumes them. Pointer events set control_ and start showTimer_; its timeout
 * shows the hint, sets shown_ and starts hideTimer_, which takes the hint down again. control_
 * stays set after that, so a hint that has timed out returns only once the pointer has been
 * elsewhere.
 */
#include "app/widgets/hintcontroller.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QToolTip>

namespace {
const char* const kHintProperty = "tessalyHint";
}

HintController::HintController(QWidget* root) : QObject(root), root_(root) {
    showTimer_.setSingleShot(true);
    hideTimer_.setSingleShot(true);
    connect(&showTimer_, &QTimer::timeout, this, &HintController::showPending);
    connect(&hideTimer_, &QTimer::timeout, this, &HintController::hideShown);
    // Filtering the application also covers children added to root later; eventFilter() drops the
    // events of widgets outside root.
    qApp->installEventFilter(this);
}

void HintController::setHint(QWidget* widget, const QString& text) {
    widget->setProperty(kHintProperty, text);
}

QString HintController::hint(const QWidget* widget) {
    return widget->property(kHintProperty).toString();
}

QWidget* HintController::hintControlAt(QWidget* widget) const {
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        // An empty text counts as no hint, so the search goes on to the parent.
        if (!hint(w).isEmpty()) {
            return w;
        }
        if (w == root_) {
            break;
        }
    }
    return nullptr;
}

void HintController::pointerOver(const QPoint& globalPos) {
    globalPos_ = globalPos;
    // The deepest widget under the pointer, whichever widget the event came to: entering
    // a control also enters each of its containers first.
    QWidget* widget = root_->childAt(root_->mapFromGlobal(globalPos));
    // childAt() gives null between the controls; root's own hint, if it has one, then applies.
    QWidget* control = hintControlAt(widget != nullptr ? widget : root_);
    if (control == control_) {
        return; // resting or moving within the same control changes nothing
    }
    // Read before hideShown() clears shown_, because it picks the delay below: 50 ms from a
    // visible hint, 500 ms otherwise, even if another hint was pending.
    const bool showing = shown_ != nullptr;
    control_ = control;
    showTimer_.stop();
    if (showing) {
        hideShown();
    }
    if (control == nullptr) {
        return;
    }
    showTimer_.start(showing ? kShortPauseMs : kPauseMs);
}

void HintController::showPending() {
    // Needed for a direct call: a timer still running would show the hint a second time.
    showTimer_.stop();
    // control_ is a QPointer, so it is null here if the control was deleted during the wait.
    if (control_ == nullptr || !control_->isVisible()) {
        return;
    }
    shown_ = control_;
    QToolTip::showText(globalPos_, hint(control_), control_, QRect(), kHidePauseMs);
    hideTimer_.start(kHidePauseMs);
}

void HintController::hideShown() {
    hideTimer_.stop();
    if (shown_ != nullptr) {
        QToolTip::hideText();
    }
    shown_ = nullptr;
}

void HintController::cancel() {
    showTimer_.stop();
    hideShown();
}

bool HintController::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    if (widget != root_ && !root_->isAncestorOf(widget)) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* move = static_cast<QMouseEvent*>(event);
        // Moves with a button held belong to a drag and start no hint.
        if (move->buttons() == Qt::NoButton) {
            pointerOver(move->globalPosition().toPoint());
        }
        break;
    }
    case QEvent::Enter: {
        auto* enter = static_cast<QEnterEvent*>(event);
        pointerOver(enter->globalPosition().toPoint());
        break;
    }
    case QEvent::Leave:
        // Leaving a child is ignored, since the pointer may still be over root.
        if (widget == root_) {
            cancel();
            control_ = nullptr;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::WindowDeactivate:
        // The control under the pointer stays noted, so its hint does not come back
        // until the pointer moves to another control.
        cancel();
        break;
    default:
        break;
    }
    return false;
}

#pragma once
// Hints (tool tips) with the window's timing: a hint shows when the pointer has rested
// half a second on a control that has one, goes away after two and a half seconds,
// and while one is showing, moving onto a neighbouring control with a hint shows that
// one after a twentieth of a second. A press of a mouse button or a key hides it.
//
// A control's hint is stored on the widget (setHint), not as its Qt tool tip, so Qt's
// own tool tip timing never competes. The hint of a widget without one is its nearest
// ancestor's within the root window.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

class HintController : public QObject {
    Q_OBJECT
public:
    static constexpr int kPauseMs = 500;      ///< rest before the first hint
    static constexpr int kHidePauseMs = 2500; ///< time a hint stays
    static constexpr int kShortPauseMs = 50;  ///< move to a neighbour's hint

    /// Watches the pointer over root and its children; root must outlive nothing else.
    explicit HintController(QWidget* root);

    static void setHint(QWidget* widget, const QString& text);
    static QString hint(const QWidget* widget);

    /// The control whose hint is pending or showing, and the delay of the pending one
    /// (-1 when none is pending).
    QWidget* hintControl() const { return control_; }
    int pendingDelayMs() const { return showTimer_.isActive() ? showTimer_.interval() : -1; }
    /// The control whose hint is on screen, or null.
    QWidget* shownControl() const { return shown_; }

    /// What the timers do when they run out; public so tests need not wait for them.
    void showPending();
    void hideShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* hintControlAt(QWidget* widget) const;
    void pointerOver(const QPoint& globalPos);
    void cancel();

    QWidget* root_;
    QPointer<QWidget> control_;
    QPointer<QWidget> shown_;
    QPoint globalPos_;
    QTimer showTimer_;
    QTimer hideTimer_;
};

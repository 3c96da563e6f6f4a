#pragma once
// Gives the window's own shortcuts priority over a control's key bindings. A text box
// claims keys such as Ctrl+E (end of line on this desktop) before any shortcut sees
// them, so Ctrl+E would do nothing while the caption box has the focus. As an event
// filter on every control this refuses the control's claim for exactly the window's
// shortcut keys; every other key stays the control's.

#include <QKeySequence>
#include <QList>
#include <QObject>

class QWidget;

class ShortcutPriority : public QObject {
    Q_OBJECT
public:
    explicit ShortcutPriority(QObject* parent = nullptr);

    /// A key of the window's shortcuts.
    void add(const QKeySequence& keys);
    /// Watches every widget inside window at the time of the call.
    void watch(QWidget* window);

    /// Whether a key press (key and modifiers) is one of the added shortcuts.
    bool isShortcut(int key, Qt::KeyboardModifiers modifiers) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QKeySequence> keys_;
};

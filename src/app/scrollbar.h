#pragma once
// A slider whose change handler runs once per change of position: on every user step
// and drag position, and when the program moves it, but never twice for one
// position-and-range update.

#include <QScrollBar>

class QKeyEvent;

class ScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit ScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    /// Position, minimum and maximum in one step: the position is clamped into
    /// [min, max] and valueChanged is emitted once, only if the position changed.
    /// position is 64-bit so that any design value (unsigned 32-bit sizes included)
    /// can be passed and clamped without wrapping.
    void SetParams(qint64 position, int min, int max);

    int Position() const { return value(); }

    /// Left lowers and Right raises the value of a slider whose other keys, page keys
    /// and wheel move toward the minimum for "up" (Up, Page Up, the wheel turned away):
    /// the direction of its arrow buttons and of the track bar. Qt's scroll bar turns
    /// Left and Right round with the other keys; this puts them back. Returns whether
    /// the key was one of the two and is handled.
    static bool stepLeftRight(QAbstractSlider* slider, QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

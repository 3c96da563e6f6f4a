#pragma once
// A slider whose change handler runs once per change of position: on every user step
// and drag position, and when the program moves it, but never twice for one
// position-and-range update.

#include <QScrollBar>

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
};

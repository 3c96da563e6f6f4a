#pragma once
// A slider whose change handler runs once per change of position: on every user step
// and drag position, and when the program moves it, but never twice for one
// position-and-range update. With Shift held, a drag of the thumb moves one unit per
// pixel the pointer moves, from where the thumb stood when Shift was down (without it the
// thumb follows the pointer, many units per pixel on a long range), and the arrow keys
// and clicks in the track keep their one unit.

#include <QScrollBar>

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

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

    /// The keys of a desktop slider: Left lowers and Right raises the value; with
    /// upRaises, on a horizontal slider Up and Page Up raise it and Down and Page Down
    /// lower it too (Qt's scroll bar takes "up" toward the minimum, which on a
    /// horizontal slider is the wrong way round). A vertical slider keeps Qt's own Up
    /// and Down: its minimum is at the top. Shift may be held: the keys move one unit
    /// then too. Returns whether the key was handled.
    static bool stepKeys(QAbstractSlider* slider, QKeyEvent* event, bool upRaises);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    /// The wheel turned away from the user raises a horizontal slider, as Up does and as
    /// desktop sliders do (Qt's horizontal scroll bar takes it toward the minimum, as a
    /// scroll toward the content's start); a vertical slider keeps Qt's way, toward its
    /// minimum at the top. A sideways wheel keeps Qt's way on both.
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    /// Qt's scroll bar shows no keyboard focus; this one draws the style's focus frame
    /// around itself while it has the focus, as the check boxes and buttons show theirs.
    void paintEvent(QPaintEvent* event) override;

private:
    /// The pointer's coordinate along the slider.
    int along(const QMouseEvent* event) const;

    /// A Shift drag: the pointer's coordinate and the position when it began.
    bool fineDrag_ = false;
    int fineFromPixel_ = 0;
    int fineFromPosition_ = 0;
};

#pragma once
// One outline of the preview frame: a one-pixel rectangle along the outermost pixels of
// the widget, interior left transparent so the preview underneath shows. The whole
// rectangle, interior included, takes the mouse and shows the hand cursor. Given the
// keyboard focus, it shows it by drawing its outline in the highlight colour, and Space
// held down stands for a mouse button held on the button.

#include <QColor>
#include <QWidget>

class ShapeWidget : public QWidget {
    Q_OBJECT
public:
    ShapeWidget(QColor outline, QWidget* parent = nullptr);

    QColor outline() const { return outline_; }

signals:
    /// A press of any mouse button; x, y relative to this shape.
    void mouseDown(int x, int y);
    /// The release that ends a press begun on this shape (Qt grabs the mouse for every
    /// button, so this comes wherever the pointer is released).
    void mouseUp();
    /// Space went down (auto-repeat excepted) while the shape has the focus, or came up.
    void keyDown();
    void keyUp();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    static bool isPressKey(const QKeyEvent* event);

    QColor outline_;
    bool keyHeld_ = false;
};

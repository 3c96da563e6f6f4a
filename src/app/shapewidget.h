#pragma once
// One outline of the preview frame: a one-pixel rectangle along the outermost pixels of
// the widget, interior left transparent so the preview underneath shows. The whole
// rectangle, interior included, takes the mouse and shows the hand cursor.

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

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor outline_;
};

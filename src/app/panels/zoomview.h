#pragma once
// The zoom window's picture: one picture drawn nearest-neighbour at a whole
// magnification, each pixel a square of equal device pixels (WholePixelScale) at any
// screen scale. A mouse button held on it asks for the pressed look, as on the preview.

#include <QImage>
#include <QWidget>

class ZoomView : public QWidget {
    Q_OBJECT
public:
    explicit ZoomView(QWidget* parent = nullptr);

    /// Shows picture at magnification (1 or more); the widget takes its size from them.
    void setPicture(const QImage& picture, int magnification);
    const QImage& picture() const { return picture_; }
    int magnification() const { return magnification_; }

    QSize sizeHint() const override;

signals:
    /// A mouse button went down on the picture (true) or the press ended (false).
    void held(bool down);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage picture_;
    int magnification_ = 1;
    bool down_ = false;
};

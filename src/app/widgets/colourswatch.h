#pragma once
// A small button filled with a colour: the swatch beside the colour sliders that shows
// the button's or the caption's colour and opens the colour dialog when clicked (or
// Space pressed on it). Its frame is the window's shadow colour, the highlight colour
// while it has the keyboard focus; disabled, the colour shows faded into the window's
// background.

#include <QAbstractButton>
#include <QColor>

class ColourSwatch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ColourSwatch(QWidget* parent = nullptr);

    QColor colour() const { return colour_; }
    /// Shows colour (its alpha is ignored); repaints only when it changed.
    void setColour(const QColor& colour);

    QSize sizeHint() const override { return {13, 13}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_ = Qt::black;
};

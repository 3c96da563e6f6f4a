#pragma once
// The compression track bar. Its Change signal follows the user only: every step,
// page, drag position and the end of a drag (also without a change of position).
// Moving it from the program (setValue) emits nothing.

#include <QSlider>

class QKeyEvent;

class TrackBar : public QSlider {
    Q_OBJECT
public:
    explicit TrackBar(QWidget* parent = nullptr);

    /// The position the last user action put the thumb at; equals value() once that
    /// action has been applied. Read this from a Change handler.
    int Position() const { return sliderPosition(); }

signals:
    void Change();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

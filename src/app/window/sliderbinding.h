#pragma once
// The window's classic sliders as the field table describes them (core/designfields.h):
// each slider with its read-out, and the field it edits in Button mode and in Text mode.
// A shared slider edits one field in each mode; any other slider edits its one field in
// either mode. Built from DesignFields::all() and the window's controls, found by the
// object names the table gives; what a move does to the design and the preview is the
// window's (DesignerWindow::sliderMoved), the same for every slider.

#include <QString>

#include <span>
#include <vector>

#include "core/files/designfields.h"
#include "core/render/buttondesign.h"

class QLineEdit;
class QObject;
class QWidget;
class ScrollBar;

struct SliderBinding {
    ScrollBar* slider = nullptr;
    QLineEdit* readout = nullptr;
    /// The field the slider edits in Button mode and in Text mode; both the same row for
    /// a slider that is not shared.
    const tessaly::DesignFields::Row* buttonRow = nullptr;
    const tessaly::DesignFields::Row* textRow = nullptr;

    bool shared() const { return buttonRow->control.shared; }
    /// The Depth slider, whose position is a percentage the depth derives from.
    bool isDepth() const {
        return buttonRow->control.kind == tessaly::DesignFields::ControlKind::DepthSlider;
    }
};

class SliderBindings {
public:
    /// Where the Depth slider stands when every slider is placed: its percentage and the
    /// lower end of its range (the table's at start-up, 0 after an open).
    struct DepthSetting {
        qint64 percent;
        int minimum;
    };

    /// Binds the classic sliders (every Slider and DepthSlider row not of the Extended
    /// panel) to the controls of window; a control the table names that window lacks is
    /// fatal.
    explicit SliderBindings(QWidget* window);

    /// In the table's order of each slider's first row.
    std::span<const SliderBinding> all() const { return bindings_; }
    /// The binding of slider; nullptr when it is none of the classic sliders.
    const SliderBinding* of(const QObject* slider) const;
    const SliderBinding& depth() const { return *depth_; }

    /// Gives the sliders range and position from design: the shared ones those of the
    /// edit mode (Button mode or Text mode); with depth (Button mode only) also every
    /// other slider, the Depth slider at depth's percentage. Each move runs the slider's
    /// handler; the caller keeps them quiet.
    void place(const tessaly::ButtonDesign& design, bool buttonMode,
               const DepthSetting* depth) const;
    /// The read-outs of what place() placed: a shared one shows the design's value
    /// (unclamped), the Depth read-out the percentage it was given (also where the slider
    /// clamps it), the others their slider's position.
    void showReadouts(const tessaly::ButtonDesign& design, bool buttonMode,
                      const DepthSetting* depth) const;

private:
    std::vector<SliderBinding> bindings_;
    const SliderBinding* depth_ = nullptr;
};

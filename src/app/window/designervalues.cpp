// The designer window's exact values and colours: a value typed into a slider's read-out
// (ValueBox) set through the slider's binding, and the colour swatches with the colour
// dialog. Each is one step of the history of its own and draws at once.

#include <QColor>
#include <QRadioButton>

#include <algorithm>

#include "app/dialogs/dialogseam.h"
#include "app/widgets/colourswatch.h"
#include "app/widgets/scrollbar.h"
#include "app/widgets/valuebox.h"
#include "app/window/designerwindow.h"

using tessaly::ButtonDesign;

void DesignerWindow::connectReadouts() {
    // A typed value is never merged with the slider's moves before or after it. A refused
    // text says why in the status bar whatever the status-message option: the box's look
    // alone does not.
    for (const SliderBinding& binding : sliders_->all()) {
        auto* box = qobject_cast<ValueBox*>(binding.readout);
        if (box == nullptr) {
            qFatal("read-out %s takes no typed value", qPrintable(binding.readout->objectName()));
        }
        const SliderBinding* bound = &binding;
        connect(box, &ValueBox::valueEntered, this, [this, bound](qint64 value) {
            step(DesignHistory::kOwnStep, [this, bound, value] { typedValue(*bound, value); });
        });
        connect(box, &ValueBox::refused, this, [this](const QString& message) { notice(message); });
    }
}

void DesignerWindow::typedValue(const SliderBinding& slider, qint64 value) {
    ScrollBar* bar = slider.slider;
    const int position =
        static_cast<int>(std::clamp<qint64>(value, bar->minimum(), bar->maximum()));
    if (bar->Position() != position) {
        bar->setValue(position); // the move runs sliderMoved, nested in this step
    } else {
        // The slider stands there already, but a shared slider's field may not: a file can
        // hold a width beyond the slider's range, which its read-out shows unclamped.
        sliderMoved(slider);
    }
}

void DesignerWindow::buttonColourClicked() {
    chooseColour(false);
}

void DesignerWindow::captionColourClicked() {
    chooseColour(true);
}

void DesignerWindow::chooseColour(bool caption) {
    ButtonDesign& d = state().design;
    ColourDialogState dialog{caption ? QStringLiteral("Caption colour")
                                     : QStringLiteral("Button colour"),
                             caption ? QColor(d.textred, d.textgreen, d.textblue)
                                     : QColor(d.red & 0xFF, d.green & 0xFF, d.blue & 0xFF)};
    if (!dialogs_->execute(dialog, this)) {
        return;
    }
    clearStatus();
    const QColor c = dialog.colour.toRgb();
    if (caption) {
        d.textred = static_cast<uint8_t>(c.red());
        d.textgreen = static_cast<uint8_t>(c.green());
        d.textblue = static_cast<uint8_t>(c.blue());
    } else {
        d.red = c.red();
        d.green = c.green();
        d.blue = c.blue();
    }
    // The colour sliders show the choice where they edit that colour in the edit mode.
    syncControls(ui_.buttonModeButton->isChecked(), nullptr);
    if (caption) {
        redrawCaption();
    } else {
        drawButton(1); // the size is unchanged, as after a colour slider's move
    }
}

void DesignerWindow::showSwatches() {
    const ButtonDesign& d = state().design;
    // The button's channels are 32-bit fields; the renderer takes their low byte.
    ui_.buttonColourSwatch->setColour(QColor(d.red & 0xFF, d.green & 0xFF, d.blue & 0xFF));
    ui_.captionColourSwatch->setColour(QColor(d.textred, d.textgreen, d.textblue));
}

/*
 * Groups the field table's rows by the slider they name, so that moves, placement and read-outs
 * all work from one list of bindings. The constructor fills and checks that list once and ends the
 * program on a mismatch, which lets the later calls follow the row pointers untested. A caller
 * places the sliders before showing the read-outs, because some read-outs are taken from the
 * slider's position.
 */
#include "app/window/sliderbinding.h"

#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <iterator>

#include "app/widgets/readout.h"
#include "app/widgets/scrollbar.h"

using tessaly::DesignFields;

namespace {

// The size is passed along because a view need not end in a null character.
QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

SliderBindings::SliderBindings(QWidget* window) {
    using Kind = DesignFields::ControlKind;
    using Mode = DesignFields::Mode;
    for (const DesignFields::Row& row : DesignFields::all()) {
        const DesignFields::Control& c = row.control;
        if ((c.kind != Kind::Slider && c.kind != Kind::DepthSlider) || c.mode == Mode::Extended) {
            continue;
        }
        const QString object = fromView(c.object);
        auto* slider = window->findChild<ScrollBar*>(object);
        auto* readout = window->findChild<QLineEdit*>(fromView(c.readout));
        if (slider == nullptr || readout == nullptr) {
            qFatal("design field %.*s: the window has no slider %s with read-out %.*s",
                   int(row.name.size()), row.name.data(), qPrintable(object), int(c.readout.size()),
                   c.readout.data());
        }
        // Two rows naming the same slider share one binding: the second finds the entry the first
        // added and fills in its other mode.
        auto found = std::find_if(bindings_.begin(), bindings_.end(),
                                  [slider](const SliderBinding& b) { return b.slider == slider; });
        if (found == bindings_.end()) {
            bindings_.push_back(SliderBinding{slider, readout, nullptr, nullptr});
            found = std::prev(bindings_.end());
        }
        if (c.mode != Mode::Text) {
            found->buttonRow = &row;
        }
        // A shared Button row leaves textRow to its Text partner, while an unshared Button row
        // fills both pointers with itself.
        if (c.mode != Mode::Button || !c.shared) {
            found->textRow = &row;
        }
    }
    for (const SliderBinding& b : bindings_) {
        // The null tests come first, since the comparison after them reads through both rows.
        if (b.buttonRow == nullptr || b.textRow == nullptr || b.readout == nullptr ||
            b.buttonRow->control.shared != b.textRow->control.shared) {
            qFatal("slider %s: a shared slider needs a field in each mode, any other one",
                   qPrintable(b.slider->objectName()));
        }
        if (b.isDepth()) {
            // The address is taken only now that the list has stopped growing; an earlier
            // push_back could have moved the bindings.
            depth_ = &b;
        }
    }
    if (depth_ == nullptr) {
        qFatal("the field table names no Depth slider");
    }
}

const SliderBinding* SliderBindings::of(const QObject* slider) const {
    for (const SliderBinding& b : bindings_) {
        if (b.slider == slider) {
            return &b;
        }
    }
    return nullptr;
}

void SliderBindings::place(const tessaly::ButtonDesign& design, bool buttonMode,
                           const DepthSetting* depth) const {
    for (const SliderBinding& b : bindings_) {
        const DesignFields::Row& row = buttonMode ? *b.buttonRow : *b.textRow;
        // The others only at start-up, after an open and after undo.
        if (!b.shared() && depth == nullptr) {
            continue;
        }
        if (b.isDepth()) {
            // For an unshared Depth slider depth is not null here, as the test above has skipped
            // it otherwise.
            b.slider->SetParams(depth->percent, depth->minimum, row.control.maximum);
        } else {
            b.slider->SetParams(row.get(design), row.control.minimum, row.control.maximum);
        }
    }
}

void SliderBindings::showReadouts(const tessaly::ButtonDesign& design, bool buttonMode,
                                  const DepthSetting* depth) const {
    for (const SliderBinding& b : bindings_) {
        const DesignFields::Row& row = buttonMode ? *b.buttonRow : *b.textRow;
        const DesignFields::Readout form = row.control.form;
        if (b.shared()) {
            b.readout->setText(Readout::text(form, row.get(design)));
        } else if (depth != nullptr && b.isDepth()) {
            // Taken from depth and not from the slider, whose range may have changed the value.
            b.readout->setText(Readout::text(form, depth->percent));
        } else if (depth != nullptr ||
                   (buttonMode && row.control.mode == DesignFields::Mode::Button)) {
            // Depth and light show their position at every switch to Button mode.
            b.readout->setText(Readout::text(form, b.slider->Position()));
        }
    }
}

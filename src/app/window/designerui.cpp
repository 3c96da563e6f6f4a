#include "app/window/designerui.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <limits>
#include <vector>

#include "app/widgets/colourswatch.h"
#include "app/widgets/hintcontroller.h"
#include "app/widgets/readout.h"
#include "app/widgets/scrollbar.h"
#include "app/widgets/shapewidget.h"
#include "app/widgets/smallthumbstyle.h"
#include "app/widgets/statusbar.h"
#include "app/widgets/trackbar.h"
#include "app/widgets/valuebox.h"
#include "app/widgets/windowfonts.h"
#include "app/window/designercontrol.h"

namespace {

/// A check box whose caption is wider than the box gets its letters set closer until the
/// whole caption shows ("use Progressive" and "show StatusBar-" in this style's font);
/// the box keeps its place and size. A caption that fits keeps its font.
void fitCaption(QCheckBox* box) {
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    const int room =
        box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).width();
    QFont f = box->font();
    for (qreal spacing = -0.1;
         QFontMetrics(f).horizontalAdvance(box->text()) > room && spacing >= -2.0; spacing -= 0.1) {
        f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    }
    if (f != box->font()) {
        box->setFont(f);
    }
}

} // namespace

QColor DesignerUi::buttonFace() {
    return QApplication::palette().color(QPalette::Button);
}

void DesignerUi::setupUi(QWidget* window) {
    window->setObjectName(QStringLiteral("Form1"));
    window->setWindowTitle(QStringLiteral("Tessaly 2.0"));
    // The caption only: no close, minimise or maximise button where the window manager
    // honours the request.
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    window->setFixedSize(kClientWidth, kClientHeight);
    window->setFont(WindowFonts::window(11));
    QPalette windowPalette = window->palette();
    windowPalette.setColor(QPalette::Window, buttonFace());
    window->setPalette(windowPalette);

    QFont underlined = window->font();
    underlined.setUnderline(true);
    QFont modeFont = WindowFonts::window(13);
    modeFont.setUnderline(true);

    // Containers come before their contents in the table, so each parent exists when a
    // control is created; positions are window coordinates, made relative to the parent.
    QHash<QString, QWidget*> byName{{window->objectName(), window}};
    for (const DesignerControl& c : DesignerControl::all()) {
        const QString name = QString::fromLatin1(c.name);
        QWidget* parent = byName.value(QString::fromLatin1(c.container));
        if (parent == nullptr || byName.contains(name)) {
            qFatal("designer control %s: container %s unknown, or the name is taken", c.name,
                   c.container);
        }
        QWidget* w = createControl(window, c, parent);
        w->setObjectName(name);
        const QPoint origin = parent->mapTo(window, QPoint(0, 0));
        w->setGeometry(c.rect.translated(-origin));
        switch (c.look) {
        case DesignerControl::Look::Underlined:
            w->setFont(underlined);
            break;
        case DesignerControl::Look::ModeSwitch:
            w->setFont(modeFont);
            break;
        default:
            break;
        }
        switch (c.kind) {
        case DesignerControl::Kind::Label:
            w->adjustSize();
            break;
        case DesignerControl::Kind::CheckBox:
            fitCaption(static_cast<QCheckBox*>(w));
            break;
        case DesignerControl::Kind::Readout: {
            // The read-outs' look, but open for typing: a typed value sets the field.
            Readout::style(static_cast<QLineEdit*>(w));
            static_cast<QLineEdit*>(w)->setReadOnly(false);
            break;
        }
        default:
            break;
        }
        if (c.hint != nullptr) {
            HintController::setHint(w, QString::fromUtf8(c.hint));
        }
        if (c.keep != nullptr && !c.keep(*this, w)) {
            qFatal("designer control %s is not of its member's type", c.name);
        }
        byName.insert(name, w);
    }

    stackOverlaps(window);
    setupTabOrder(window);
}

void DesignerUi::stackOverlaps(QWidget* window) {
    // Siblings stack by their top edge, the lower one above, whatever their place in the
    // tab order: where the read-outs and the style check boxes overlap, each lower one
    // covers the bottom rows of the one above. Frames stay below what they hold, and the
    // preview's outlines keep the table's order.
    std::vector<std::pair<int, QWidget*>> stacked;
    for (const DesignerControl& c : DesignerControl::all()) {
        if (c.kind != DesignerControl::Kind::Frame && c.kind != DesignerControl::Kind::Shape) {
            stacked.emplace_back(c.rect.top(),
                                 window->findChild<QWidget*>(QString::fromLatin1(c.name)));
        }
    }
    std::stable_sort(stacked.begin(), stacked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& control : stacked) {
        control.second->raise();
    }
}

QWidget* DesignerUi::createControl(QWidget* window, const DesignerControl& c, QWidget* parent) {
    const QString caption = QString::fromUtf8(c.caption);
    using Kind = DesignerControl::Kind;
    switch (c.kind) {
    case Kind::Frame:
        return new QGroupBox(caption, parent);
    case Kind::Label:
        return new QLabel(caption, parent);
    case Kind::PushButton: {
        auto* b = new QPushButton(caption, parent);
        // Enter and Space act on the focused button; there is no default button.
        b->setAutoDefault(true);
        return b;
    }
    case Kind::CheckBox:
        return new QCheckBox(caption, parent);
    case Kind::RadioButton:
        return new QRadioButton(caption, parent);
    case Kind::Slider:
        return new ScrollBar(Qt::Horizontal, parent);
    case Kind::VerticalSlider: {
        auto* s = new ScrollBar(Qt::Vertical, parent);
        // A thumb short enough to move in a short slider (one of the caption's offsets);
        // the style is the window's child, so it outlives the slider.
        auto* thumbStyle = new SmallThumbStyle;
        thumbStyle->setParent(window);
        s->setStyle(thumbStyle);
        return s;
    }
    case Kind::Readout:
        return new ValueBox(parent);
    case Kind::Swatch:
        return new ColourSwatch(parent);
    case Kind::TextBox: {
        auto* e = new QLineEdit(parent);
        e->setMaxLength(std::numeric_limits<int>::max());
        return e;
    }
    case Kind::TrackBar:
        return new TrackBar(parent);
    case Kind::Shape: {
        auto* shape =
            new ShapeWidget(c.look == DesignerControl::Look::Highlight
                                ? window->palette().color(QPalette::Light)
                                : window->palette().color(QPalette::Disabled, QPalette::WindowText),
                            parent);
        // A click on the preview leaves the focus where it was.
        shape->setFocusPolicy(c.tab ? Qt::TabFocus : Qt::NoFocus);
        return shape;
    }
    case Kind::StatusBar:
        return new StatusBar(parent);
    }
    qFatal("designer control %s has no kind", c.name);
}

void DesignerUi::setupTabOrder(QWidget* window) {
    // Tab goes through the tab stops in the table's order. A control outside the tab
    // order (labels, frames, the preview frame, the status bar) never takes the focus.
    QWidget* previous = nullptr;
    for (const DesignerControl& c : DesignerControl::all()) {
        QWidget* w = window->findChild<QWidget*>(QString::fromLatin1(c.name));
        if (!c.tab) {
            w->setFocusPolicy(Qt::NoFocus);
        } else if (previous != nullptr) {
            QWidget::setTabOrder(previous, w);
        }
        if (c.tab) {
            previous = w;
        }
    }
}

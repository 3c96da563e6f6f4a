// The designer window's wiring: each control of the table to its handler, the slider
// bindings, the shortcuts and the Extended panel's toggle.

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QWindow>

#include <span>

#include "app/actions/fileactions.h"
#include "app/panels/extendedpanel.h"
#include "app/widgets/colourswatch.h"
#include "app/widgets/errorbox.h"
#include "app/widgets/scrollbar.h"
#include "app/widgets/shapewidget.h"
#include "app/widgets/shortcutpriority.h"
#include "app/widgets/trackbar.h"
#include "app/window/designercontrol.h"
#include "app/window/designerwindow.h"
#include "core/render/buttonrenderer.h"

void DesignerWindow::connectHandlers() {
    // Every handler runs through the error box's guard, and what it changed in the
    // design becomes a step of the history.
    auto guarded = [this](void (DesignerWindow::*handler)(), int source) {
        return [this, handler, source] { step(source, [this, handler] { (this->*handler)(); }); };
    };
    // Each control of the table runs its handler on its kind's event.
    const std::span<const DesignerControl> controls = DesignerControl::all();
    for (int source = 0; source < int(controls.size()); ++source) {
        const DesignerControl& c = controls[std::size_t(source)];
        const bool slider = c.kind == DesignerControl::Kind::Slider ||
                            c.kind == DesignerControl::Kind::VerticalSlider;
        if (c.event == nullptr && !slider) {
            continue;
        }
        QWidget* w = findChild<QWidget*>(QString::fromLatin1(c.name));
        const DesignerControl::Handler handler = c.event;
        switch (c.kind) {
        case DesignerControl::Kind::PushButton:
            connect(static_cast<QPushButton*>(w), &QPushButton::clicked, this,
                    guarded(handler, source));
            break;
        case DesignerControl::Kind::CheckBox:
            connect(static_cast<QCheckBox*>(w), &QCheckBox::toggled, this,
                    guarded(handler, source));
            break;
        case DesignerControl::Kind::RadioButton: {
            auto* radio = static_cast<QRadioButton*>(w);
            // Of the radio buttons only the checked one is a tab stop.
            radio->setFocusPolicy(Qt::ClickFocus);
            connect(radio, &QRadioButton::toggled, this,
                    [this, radio, handler, source](bool checked) {
                        radio->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
                        if (checked) {
                            step(source, [this, handler] { (this->*handler)(); });
                        }
                    });
            break;
        }
        case DesignerControl::Kind::Slider:
        case DesignerControl::Kind::VerticalSlider: {
            auto* bar = static_cast<ScrollBar*>(w);
            // What the slider edits is its binding's, from the field table.
            const SliderBinding* binding = sliders_->of(bar);
            if (binding == nullptr) {
                qFatal("designer control %s: no design field names the slider", c.name);
            }
            // A drag is one step however many values it passes; taking and letting go of
            // the thumb ends the step before it.
            connect(bar, &QScrollBar::valueChanged, this, [this, bar, binding, source] {
                step(
                    source, [this, binding] { sliderMoved(*binding); }, bar->isSliderDown());
            });
            connect(bar, &QScrollBar::sliderPressed, this, [this] { breakMerge(); });
            connect(bar, &QScrollBar::sliderReleased, this, [this] { breakMerge(); });
            break;
        }
        case DesignerControl::Kind::TrackBar:
            connect(static_cast<TrackBar*>(w), &TrackBar::Change, this, guarded(handler, source));
            break;
        case DesignerControl::Kind::TextBox:
            // Every key release in the box (eventFilter), and an edit without one (paste,
            // cut or delete through the context menu, the middle button's paste) reaches
            // the design at once, as a key release does.
            keyReleaseHandlers_.insert(w, {handler, source});
            w->installEventFilter(this);
            connect(static_cast<QLineEdit*>(w), &QLineEdit::textEdited, this,
                    guarded(handler, source));
            break;
        case DesignerControl::Kind::Shape: {
            const DesignerControl::PressHandler press = c.press;
            connect(static_cast<ShapeWidget*>(w), &ShapeWidget::mouseDown, this,
                    [this, press](int x, int y) {
                        ErrorBox::run(this, [this, press, x, y] { (this->*press)(x, y); });
                    });
            connect(static_cast<ShapeWidget*>(w), &ShapeWidget::mouseUp, this,
                    guarded(handler, source));
            // Space held on the focused preview: a press at the button's centre (always
            // inside the press area), and its release.
            const QPoint centre =
                QPoint(tessaly::ButtonRenderer::kCentreX, tessaly::ButtonRenderer::kCentreY) -
                c.rect.topLeft();
            connect(static_cast<ShapeWidget*>(w), &ShapeWidget::keyDown, this,
                    [this, press, centre] {
                        ErrorBox::run(this, [this, press, centre] {
                            (this->*press)(centre.x(), centre.y());
                        });
                    });
            connect(static_cast<ShapeWidget*>(w), &ShapeWidget::keyUp, this,
                    guarded(handler, source));
            break;
        }
        case DesignerControl::Kind::Swatch:
            // A choice in the colour dialog is a step of its own, whatever came before.
            connect(static_cast<ColourSwatch*>(w), &ColourSwatch::clicked, this, [this, handler] {
                step(DesignHistory::kOwnStep, [this, handler] { (this->*handler)(); });
            });
            break;
        default:
            qFatal("designer control %s: its kind runs no handler", c.name);
        }
    }
    connectReadouts();
    addShortcuts();
}

void DesignerWindow::addShortcuts() {
    // Shortcuts run the same handlers as their buttons; Ctrl+Q leaves as Exit does.
    // Ctrl+S saves to the document's file, Ctrl+Shift+S asks for a name as "Save" does.
    const struct {
        QKeySequence keys;
        void (*action)(DesignerWindow&);
    } shortcuts[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_O), [](DesignerWindow& w) { w.openClicked(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_S), [](DesignerWindow& w) { w.fileActions_->save(); }},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
         [](DesignerWindow& w) { w.saveClicked(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_E), [](DesignerWindow& w) { w.exportClicked(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), [](DesignerWindow& w) { w.exitClicked(); }},
        {QKeySequence(Qt::Key_F1), [](DesignerWindow& w) { w.aboutClicked(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_R), [](DesignerWindow& w) { w.showRecentMenu(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), [](DesignerWindow& w) { w.documentActions_.undo(); }},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
         [](DesignerWindow& w) { w.documentActions_.redo(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Y), [](DesignerWindow& w) { w.documentActions_.redo(); }},
        // The zoom window: Ctrl++, and Ctrl+= for keyboards where "+" needs Shift.
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), [](DesignerWindow& w) { w.showZoom(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), [](DesignerWindow& w) { w.showZoom(); }},
    };
    // Each works from every control: a text box's own bindings (Ctrl+E is "end of
    // line" in the caption box) give way to these keys.
    auto* priority = new ShortcutPriority(this);
    shortcutPriority_ = priority;

    // The Extended panel's toggle: F4, and the window's context menu (a right click on
    // the window or a frame; the preview keeps every mouse button for the pressed look).
    panelAction_ = new QAction(QStringLiteral("&Extended panel"), this);
    panelAction_->setObjectName(QStringLiteral("ExtendedAction"));
    panelAction_->setCheckable(true);
    panelAction_->setShortcut(QKeySequence(Qt::Key_F4));
    panelAction_->setToolTip(QStringLiteral("Show or hide the Extended panel (F4)"));
    addAction(panelAction_);
    priority->add(panelAction_->shortcut());
    connect(panelAction_, &QAction::toggled, this, [this](bool open) {
        ErrorBox::run(this, [this, open] {
            setPanelOpen(open);
            // Opened from the keyboard or the menu, the panel gets the focus.
            if (open) {
                for (QWidget* stop : panel_->tabStops()) {
                    if (stop->focusPolicy() & Qt::TabFocus) {
                        stop->setFocus(Qt::ShortcutFocusReason);
                        break;
                    }
                }
            }
        });
    });
    // The states view: Ctrl+T, and the same context menu.
    auto* states = new QAction(QStringLiteral("&States of the button"), this);
    states->setObjectName(QStringLiteral("StatesAction"));
    states->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    states->setToolTip(QStringLiteral(
        "Every look a button set exports, side by side, at 1\u00d7 and an export scale (Ctrl+T)"));
    addAction(states);
    priority->add(states->shortcut());
    connect(states, &QAction::triggered, this,
            [this] { ErrorBox::run(this, [this] { showStates(); }); });
    setContextMenuPolicy(Qt::ActionsContextMenu);
    ui_.previewOutline->setContextMenuPolicy(Qt::PreventContextMenu);
    ui_.previewHighlight->setContextMenuPolicy(Qt::PreventContextMenu);
    for (const auto& s : shortcuts) {
        auto* shortcut = new QShortcut(s.keys, this);
        const auto action = s.action;
        connect(shortcut, &QShortcut::activated, this, [this, action] {
            step(DesignHistory::kOwnStep, [this, action] { action(*this); });
        });
        priority->add(s.keys);
    }
    priority->watch(this);

    // The recent files: Ctrl+R and the Open button's context menu.
    ui_.openButton->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui_.openButton, &QWidget::customContextMenuRequested, this,
            [this] { showRecentMenu(); });
}

void DesignerWindow::showRecentMenu() {
    fileActions_->showRecentMenu(ui_.openButton->mapToGlobal(QPoint(0, ui_.openButton->height())));
}

bool DesignerWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        const auto found = keyReleaseHandlers_.constFind(watched);
        // A held key repeats its presses but is released once.
        if (found != keyReleaseHandlers_.cend() &&
            !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
            const DesignerControl::Handler handler = found->handler;
            step(found->source, [this, handler] { (this->*handler)(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DesignerWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // When the window first shows, the keyboard focus goes to "Open".
    if (!shownOnce_) {
        shownOnce_ = true;
        ui_.openButton->setFocus();
        // On another screen the room for the Extended panel may differ.
        if (QWindow* shown = windowHandle()) {
            connect(shown, &QWindow::screenChanged, this, [this] { fitPanel(); });
        }
    }
    // The frame's width is known once shown; the panel fits the screen with it.
    fitPanel();
}

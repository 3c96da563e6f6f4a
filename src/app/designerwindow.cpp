#include "app/designerwindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalBlocker>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <span>

#include "app/designercontrol.h"
#include "app/dialogseam.h"
#include "app/errorbox.h"
#include "app/extendedpanel.h"
#include "app/filedropfilter.h"
#include "app/hintcontroller.h"
#include "app/infowindows.h"
#include "app/previewzoom.h"
#include "app/qtdialogs.h"
#include "app/scrollbar.h"
#include "app/shapewidget.h"
#include "app/shortcutpriority.h"
#include "app/statusbar.h"
#include "app/trackbar.h"
#include "app/usersettings.h"
#include "app/wholepixelscale.h"
#include "core/base/error.h"
#include "core/base/errortext.h"
#include "core/base/exactmath.h"
#include "core/base/filenames.h"
#include "core/base/unicodetext.h"
#include "core/export/buttonexporter.h"
#include "core/files/buttonfile.h"
#include "core/files/designfields.h"
#include "core/files/optionsfile.h"
#include "core/render/fonttextrenderer.h"
#include "core/render/texturecache.h"
#include "core/sets/exportchoices.h"
#include "core/sets/setexport.h"

using tessaly::ButtonDesign;
using tessaly::DesignFields;

namespace {

/// The editing history's source of a change made in the Extended panel: this plus the
/// field's row, apart from the indices of the table of controls.
constexpr int kPanelSource = 100000;
/// The user setting that keeps whether the Extended panel is open.
constexpr auto kPanelOpenKey = "extendedPanel";

tessaly::Rgb toRgb(const QColor& c) {
    return tessaly::Rgb{static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
                        static_cast<uint8_t>(c.blue())};
}

QString fromDesignText(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

std::string toDesignText(const QString& text) {
    return text.toStdString();
}

} // namespace

DesignerWindow::DesignerWindow(DialogSeam* dialogs, tessaly::TextRenderer* text, QWidget* parent,
                               OptionsLocation options)
    : QWidget(parent), optionsLocation_(std::move(options)),
      surface_(tessaly::Surface::kClientArea, toRgb(DesignerUi::buttonFace())),
      image_(reinterpret_cast<const uchar*>(surface_.data()), surface_.bounds().width(),
             surface_.bounds().height(), surface_.stride() * 4, QImage::Format_RGB32),
      ownText_(text == nullptr ? std::make_unique<tessaly::FontTextRenderer>() : nullptr),
      text_(text == nullptr ? ownText_.get() : text),
      renderer_(st_.design, st_.render, surface_, *text_),
      ownDialogs_(dialogs == nullptr ? std::make_unique<QtDialogs>() : nullptr),
      dialogs_(dialogs == nullptr ? ownDialogs_.get() : dialogs),
      history_([this](const DesignHistory::Snapshot& s, const QString* fileName) {
          applySnapshot(s, fileName);
      }) {
    // The surface covers the whole client area, so a paint fills everything it is asked to.
    setAttribute(Qt::WA_OpaquePaintEvent);

    OpenDialog1.kind = FileDialogState::Kind::Open;
    OpenDialog1.title = QStringLiteral("Open Tessaly2 file");
    OpenDialog1.filter = QStringLiteral("Tessaly2 file|*.tl2");
    OpenDialog1.defaultExt = QStringLiteral("tl2");
    SaveDialog1.kind = FileDialogState::Kind::Save;
    SaveDialog1.title = QStringLiteral("Save Tessaly2 file");
    SaveDialog1.filter = OpenDialog1.filter;
    SaveDialog1.defaultExt = OpenDialog1.defaultExt;
    ExportDialog.kind = FileDialogState::Kind::Save;
    ExportDialog.title = QStringLiteral("Export Button");
    ExportDialog.filter = QString::fromStdString(tessaly::ExportChoices::dialogFilter());
    ExportDialog.filterIndex = 1;
    ExportDialog.help = QStringLiteral(
        "JPG Picture and Windows Bitmap cut the name at its first dot (my.new.button gives "
        "my.jpg). The PNG, PNG at 2\u00d7, button set and 9-slice filters keep the whole name "
        "and replace only a picture extension (my.new.button gives my.new.button.png, ok.jpg "
        "gives ok.png). A name that starts with a dot is refused.");

    ui_.setupUi(this);
    sliders_ = std::make_unique<SliderBindings>(this);
    hints_ = new HintController(this);
    connectHandlers();
    // A button file dropped anywhere on the window, the caption box included, is opened.
    auto* drops = new FileDropFilter([this](const QString& path) { openFile(path); }, this);
    drops->watch(this);

    ErrorBox::run(nullptr, [this] { FormCreate(); });
    // The history starts at the design start-up made; undo goes no further back.
    history_.reset(snapshot());
    connect(&history_.stack(), &QUndoStack::cleanChanged, this, &DesignerWindow::updateTitle);
    updateTitle();
    // The Extended panel opens as the user left it; closed, the window is the classic one.
    if (UserSettings::open().value(QLatin1String(kPanelOpenKey), false).toBool()) {
        setPanelOpen(true);
    }
}

DesignerWindow::~DesignerWindow() {
    // The undo stack says its clean state changed while it is destroyed, after the members
    // the title is made of: nothing of this window may answer it then.
    history_.stack().disconnect(this);
}

void DesignerWindow::setInfoWindows(QDialog* about, QDialog* promo) {
    aboutwin_ = about;
    form2_ = promo;
}

// ---------------------------------------------------------------------------------------
// Handlers wired to the controls

void DesignerWindow::connectHandlers() {
    // Every handler runs through the error box's guard, and what it changed in the
    // design becomes a step of the history.
    auto guarded = [this](void (DesignerWindow::*handler)(), int source) {
        return [this, handler, source] {
            runHandler(source, [this, handler] { (this->*handler)(); });
        };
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
                            runHandler(source, [this, handler] { (this->*handler)(); });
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
                runHandler(
                    source, [this, binding] { sliderMoved(*binding); }, bar->isSliderDown());
            });
            connect(bar, &QScrollBar::sliderPressed, this, [this] { history_.breakMerge(); });
            connect(bar, &QScrollBar::sliderReleased, this, [this] { history_.breakMerge(); });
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
        default:
            qFatal("designer control %s: its kind runs no handler", c.name);
        }
    }

    // Shortcuts run the same handlers as their buttons; Ctrl+Q leaves as Exit does.
    // Ctrl+S saves to the document's file, Ctrl+Shift+S asks for a name as "Save" does.
    const struct {
        QKeySequence keys;
        void (*action)(DesignerWindow&);
    } shortcuts[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_O), [](DesignerWindow& w) { w.LoadClick(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_S), [](DesignerWindow& w) { w.saveDocument(); }},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [](DesignerWindow& w) { w.SaveClick(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_E), [](DesignerWindow& w) { w.ExportClick(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), [](DesignerWindow& w) { w.ExitClick(); }},
        {QKeySequence(Qt::Key_F1), [](DesignerWindow& w) { w.AboutClick(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_R), [](DesignerWindow& w) { w.showRecentMenu(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), [](DesignerWindow& w) { w.history_.stack().undo(); }},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
         [](DesignerWindow& w) { w.history_.stack().redo(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Y), [](DesignerWindow& w) { w.history_.stack().redo(); }},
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
    setContextMenuPolicy(Qt::ActionsContextMenu);
    ui_.Shape1->setContextMenuPolicy(Qt::PreventContextMenu);
    ui_.Shape2->setContextMenuPolicy(Qt::PreventContextMenu);
    for (const auto& s : shortcuts) {
        auto* shortcut = new QShortcut(s.keys, this);
        const auto action = s.action;
        connect(shortcut, &QShortcut::activated, this, [this, action] {
            runHandler(DesignHistory::kOwnStep, [this, action] { action(*this); });
        });
        priority->add(s.keys);
    }
    priority->watch(this);

    // The recent files: Ctrl+R and the Open button's context menu.
    recentMenu_ = new QMenu(this);
    ui_.Load->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui_.Load, &QWidget::customContextMenuRequested, this, [this] { showRecentMenu(); });
}

bool DesignerWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        const auto found = keyReleaseHandlers_.constFind(watched);
        // A held key repeats its presses but is released once.
        if (found != keyReleaseHandlers_.cend() &&
            !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
            const DesignerControl::Handler handler = found->handler;
            runHandler(found->source, [this, handler] { (this->*handler)(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DesignerWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // When the window first shows, the keyboard focus goes to "Open".
    if (!shownOnce_) {
        shownOnce_ = true;
        ui_.Load->setFocus();
    }
}

// ---------------------------------------------------------------------------------------
// Start-up

void DesignerWindow::FormCreate() {
    ButtonDesign& d = st_.design;
    ui_.Button->setChecked(true); // runs ButtonClick
    ui_.Font->setEnabled(true);
    const DepthSetting start{ButtonDesign::kStartupDepthPercent,
                             sliders_->depth().buttonRow->control.minimum};
    syncControls(true, &start);
    // Without the cap at half the width: start-up derives the depth as it stands.
    d.depth = tessaly::depthFromPercent(d.buttonheight, sliders_->depth().slider->Position());
    st_.startdir = QFile::encodeName(QDir::currentPath()).toStdString();

    // A failed read is reported before the window is shown, naming the file; the steps
    // after it still run, so the window opens in its normal state (caption on, button
    // rendered, export ready) with the options read so far.
    ErrorBox::run(nullptr, [this] {
        const std::string path = optionsLocation_.readPath();
        ErrorBox::aboutFile(optionsLocation_.shownName(path), [this, &path] {
            if (optionsLocation_.shouldRead()) {
                readOptionsFile(path);
            }
        });
    });

    ui_.textbutton->setChecked(ButtonDesign::kStartupCaptionOn); // runs textbuttonClick
    ui_.Edit8->setText(fromDesignText(d.buttontext));
    drawbutton(0);
    exporter_ = std::make_unique<tessaly::ButtonExporter>(*text_, surface_.buttonFace());
}

void DesignerWindow::readOptionsFile(const std::string& path) {
    // A relative name is taken relative to the working directory, which is still startdir.
    const tessaly::OptionsFile::Content c = tessaly::OptionsFile::read(path);
    // Checking a box runs its handler, which sets the same option.
    if (c.exportpressed) {
        ui_.pressedbutton->setChecked(true);
        st_.options.exportpressed = true;
    }
    if (c.showstatus) {
        ui_.messages->setChecked(true);
        st_.options.showstatus = true;
    }
    if (c.progressive) {
        ui_.CheckBox1->setChecked(true);
        st_.options.progressive = true;
    }
    // Moved from here, the track bar runs no handler: a level above 100 from a hand-made
    // file stays in compression while the bar shows 100.
    st_.options.compression = c.compression;
    ui_.TrackBar1->setValue(c.compression);
}

// ---------------------------------------------------------------------------------------
// Rendering and painting

void DesignerWindow::flushSurface() {
    const tessaly::Rect r = surface_.takeDirty();
    if (!r.empty()) {
        drawnSinceFullRender_ = drawnSinceFullRender_.united(r);
        update(QRect(r.left, r.top, r.width(), r.height()));
    }
    // Every drawing follows an edit or a press: the zoom window follows it too.
    followZoom();
}

void DesignerWindow::followZoom() {
    if (zoom_ != nullptr) {
        zoom_->follow(st_.design, st_.render.pressedshown);
    }
}

void DesignerWindow::showZoom() {
    if (zoom_ == nullptr) {
        zoom_ = new PreviewZoom(*text_, surface_.buttonFace(), this);
        zoom_->follow(st_.design, st_.render.pressedshown);
    }
    zoom_->show();
    zoom_->raise();
    zoom_->activateWindow();
}

void DesignerWindow::eraseBeyondPreview() {
    // A design larger than the preview area (files allow 1000 x 1000) draws beyond it,
    // where the renderers never erase: what the renders since the last full one left
    // there goes back to the button face, so no remains of an earlier design stay.
    const tessaly::Rect drawn = drawnSinceFullRender_;
    const tessaly::Rect& p = tessaly::ButtonRenderer::kPreviewArea;
    if (drawn.empty() || p.intersected(drawn) == drawn) {
        return;
    }
    const tessaly::Rect bands[] = {
        {drawn.left, drawn.top, drawn.right, p.top},
        {drawn.left, p.bottom, drawn.right, drawn.bottom},
        {drawn.left, p.top, p.left, p.bottom},
        {p.right, p.top, drawn.right, p.bottom},
    };
    surface_.resetClip();
    for (const tessaly::Rect& band : bands) {
        const tessaly::Rect r = band.intersected(drawn);
        if (!r.empty()) {
            surface_.fillRect(r, surface_.buttonFace());
        }
    }
    // Shown, but not counted as drawn: it needs no erasing again.
    const tessaly::Rect erased = surface_.takeDirty();
    update(QRect(erased.left, erased.top, erased.width(), erased.height()));
}

void DesignerWindow::drawbutton(int mode) {
    eraseBeyondPreview();
    drawnSinceFullRender_ = {};
    renderer_.drawbutton(mode);
    flushSurface();
    nameMissingGlyphs();
}

void DesignerWindow::nameMissingGlyphs() {
    // Asked again only when the caption or its font changed: the status bar keeps what a
    // handler wrote after it otherwise.
    const tessaly::LogFont font = tessaly::ButtonRenderer::captionFont(st_.design);
    std::string key = tessaly::ButtonRenderer::drawnCaption(st_.design);
    key += '\0' + font.faceName + '\0' + font.language + char('0' + font.weight / 100) +
           char('0' + font.italic);
    if (key == missingAskedFor_) {
        return;
    }
    missingAskedFor_ = key;
    const std::vector<char32_t> missing =
        tessaly::ButtonRenderer::missingCharacters(st_.design, *text_);
    // Named whatever the status-message option: the box alone does not say which.
    if (!missing.empty()) {
        QString text = QString::fromStdString(tessaly::missingGlyphsText(missing));
        text[0] = text[0].toUpper();
        ui_.StatusBar1->setText(text);
    }
}

void DesignerWindow::drawbuttonpressed() {
    renderer_.drawbuttonpressed();
    flushSurface();
}

void DesignerWindow::redrawcaption() {
    renderer_.redrawcaption();
    flushSurface();
    nameMissingGlyphs();
}

void DesignerWindow::paintEvent(QPaintEvent* event) {
    // The surface already holds the picture; painting only shows it. At a device pixel
    // ratio other than 1 each pixel becomes a square of equal device pixels, never a
    // blend: a whole number of them, centred on the button's centre, so at a fractional
    // ratio the preview is drawn smaller (1 device pixel per pixel at 1.5) rather than
    // with pixels of uneven widths; what it then leaves uncovered is the button face.
    QPainter p(this);
    const QRect r = event->rect();
    const qreal ratio = devicePixelRatioF();
    if (WholePixelScale::factor(ratio) != ratio) {
        p.fillRect(r, DesignerUi::buttonFace());
    }
    const QPoint centre(tessaly::ButtonRenderer::kCentreX, tessaly::ButtonRenderer::kCentreY);
    WholePixelScale::draw(p, ratio, centre, centre, image_, r);
    // Beside the classic client area (the Extended panel's side) there is no surface:
    // the button face, under the panel.
    const QRect classic(0, 0, kClientWidth, kClientHeight);
    if (!classic.contains(r)) {
        for (const QRect& beyond : QRegion(r).subtracted(QRegion(classic))) {
            p.fillRect(beyond, DesignerUi::buttonFace());
        }
    }
}

// ---------------------------------------------------------------------------------------
// Status bar and read-outs

void DesignerWindow::status(const QString& text) {
    if (st_.options.showstatus) {
        ui_.StatusBar1->setText(text);
    }
}

void DesignerWindow::clearStatus() {
    status(QStringLiteral(" "));
}

// ---------------------------------------------------------------------------------------
// Edit modes and sliders

void DesignerWindow::syncControls(bool buttonMode, const DepthSetting* depth) {
    // A switch made inside a block the program already guards leaves the guard set.
    const bool wasUpdating = st_.updating;
    st_.updating = true;
    sliders_->place(st_.design, buttonMode, depth);
    st_.updating = wasUpdating;
    sliders_->showReadouts(st_.design, buttonMode, depth);
    if (depth != nullptr) {
        ui_.Edit8->setText(fromDesignText(st_.design.buttontext));
    }
}

void DesignerWindow::ButtonClick() {
    syncControls(true, nullptr);
    status(QStringLiteral("Button adjustment selected"));
}

void DesignerWindow::btntxtClick() {
    syncControls(false, nullptr);
    status(QStringLiteral("Text adjustment selected"));
}

void DesignerWindow::sliderMoved(const SliderBinding& slider) {
    using Redraw = DesignFields::Redraw;
    // A shared slider edits the field of the edit mode; none is chosen before start-up.
    const DesignFields::Row* row = slider.buttonRow;
    if (slider.shared()) {
        row = ui_.Button->isChecked()   ? slider.buttonRow
              : ui_.btntxt->isChecked() ? slider.textRow
                                        : nullptr;
    }
    // The caption offsets' own sliders clear the status bar even while the program moves
    // them.
    const bool ownSlider = slider.buttonRow->control.mode == DesignFields::Mode::Both;
    if (ownSlider) {
        clearStatus();
    }
    if (st_.updating) {
        return;
    }
    if (!ownSlider) {
        clearStatus();
    }
    if (row == nullptr ||
        (row->control.redraw == Redraw::Caption && !ui_.textbutton->isChecked())) {
        return;
    }
    ButtonDesign& d = st_.design;
    const int position = slider.slider->Position();
    const int depthPercent = sliders_->depth().slider->Position();
    if (slider.isDepth()) {
        d.depth = tessaly::cappedDepthFromPercent(d.buttonwidth, d.buttonheight, depthPercent);
    } else {
        row->set(d, position);
    }
    switch (row->control.redraw) {
    case Redraw::Resize:
        // The depth follows the new size and never exceeds half the (new) width.
        d.depth = tessaly::cappedDepthFromPercent(d.buttonwidth, d.buttonheight, depthPercent);
        drawbutton(0);
        break;
    case Redraw::Button:
        drawbutton(0);
        break;
    case Redraw::Colour:
        drawbutton(1); // the size is unchanged: only the last button's surroundings are erased
        break;
    case Redraw::Caption:
        redrawcaption();
        break;
    case Redraw::None:
        qFatal("design field %.*s: a classic slider's row says nothing to draw",
               int(row->name.size()), row->name.data());
    }
    slider.readout->setText(
        readoutText(row->control.form, slider.isDepth() ? position : row->get(d)));
}

// ---------------------------------------------------------------------------------------
// Caption controls

void DesignerWindow::textenter() {
    clearStatus();
    st_.design.buttontext = toDesignText(ui_.Edit8->text());
    redrawcaption();
}

void DesignerWindow::fontselect() {
    ButtonDesign& d = st_.design;
    // The dialog opens on the design's face, size and style. A face the system lacks is
    // shown as its closest match; accepting that match keeps the design's own name.
    const QString designFace = fromDesignText(d.fontname);
    FontDialog1.face = designFace;
    // The caption's cell height; a negative one (character height) by its amount.
    const qint64 height = d.textheight < 0 ? -static_cast<qint64>(d.textheight) : d.textheight;
    FontDialog1.pixelHeight = static_cast<int>(std::clamp<qint64>(height, 1, 1000000));
    FontDialog1.weight = d.fontbold == 1 ? 700 : 400;
    FontDialog1.italic = d.fontitalic == 1;
    const QString shownFace = QFontInfo(QFont(designFace)).family();
    if (!dialogs_->execute(FontDialog1, this)) {
        return;
    }
    if (FontDialog1.face != shownFace || shownFace == designFace) {
        d.fontname = std::string(
            tessaly::firstCharacters(toDesignText(FontDialog1.face), tessaly::kMaxFaceName));
    }
    d.fontbold = FontDialog1.weight > 400 ? 1 : 0;
    d.fontitalic = FontDialog1.italic ? 1 : 0;
    redrawcaption();
    ui_.CheckBox4->setChecked(d.fontbold == 1);
    ui_.CheckBox3->setChecked(d.fontitalic == 1);
}

void DesignerWindow::textbuttonClick() {
    clearStatus();
    ButtonDesign& d = st_.design;
    QWidget* captionControls[] = {ui_.ScrollBar8, ui_.ScrollBar9, ui_.Edit9,     ui_.Edit10,
                                  ui_.CheckBox2,  ui_.CheckBox3,  ui_.CheckBox4, ui_.Edit8};
    if (ui_.textbutton->isChecked()) {
        ui_.Font->setEnabled(true);
        ui_.btntxt->setEnabled(true);
        d.buttontext = "text";
        for (QWidget* w : captionControls) {
            w->setEnabled(true);
        }
    }
    if (!ui_.textbutton->isChecked()) {
        ui_.btntxt->setEnabled(false);
        ui_.Button->setChecked(true); // runs ButtonClick when Text mode was selected
        d.buttontext.clear();
        ui_.Font->setEnabled(false);
        for (QWidget* w : captionControls) {
            w->setEnabled(false);
        }
    }
    ui_.Edit8->setText(fromDesignText(d.buttontext));
    redrawcaption();
}

void DesignerWindow::styleClick(QCheckBox* box, uint8_t ButtonDesign::*flag, const char* style) {
    st_.design.*flag = box->isChecked() ? 1 : 0;
    // The simple-mode text: kept by the status bar, never displayed.
    if (st_.options.showstatus) {
        ui_.StatusBar1->setSimpleText(
            QString::fromLatin1(style) +
            (box->isChecked() ? QStringLiteral(" selected") : QStringLiteral(" deselected")));
    }
    redrawcaption();
}

void DesignerWindow::CheckBox2Click() {
    styleClick(ui_.CheckBox2, &ButtonDesign::fontunderline, "Underline");
}

void DesignerWindow::CheckBox3Click() {
    styleClick(ui_.CheckBox3, &ButtonDesign::fontitalic, "Italic");
}

void DesignerWindow::CheckBox4Click() {
    styleClick(ui_.CheckBox4, &ButtonDesign::fontbold, "Bold");
}

// ---------------------------------------------------------------------------------------
// Files

std::string DesignerWindow::localPath(const QString& name) const {
    return QFile::encodeName(name).toStdString();
}

void DesignerWindow::LoadClick() {
    if (!maySaveChanges()) {
        return;
    }
    OpenDialog1.history = recent_.folders();
    if (!dialogs_->execute(OpenDialog1, this)) {
        return;
    }
    ErrorBox::aboutFile(shownFileName(OpenDialog1.fileName),
                        [this] { openButtonFile(localPath(OpenDialog1.fileName)); });
    fileName_ = OpenDialog1.fileName;
    recent_.add(fileName_);
    updateTitle();
}

void DesignerWindow::openFile(const QString& path) {
    openLocalFile(localPath(path));
}

void DesignerWindow::openLocalFile(const std::string& path) {
    if (!maySaveChanges()) {
        return;
    }
    const QString name = QFile::decodeName(QByteArray::fromStdString(path));
    runHandler(DesignHistory::kOwnStep, [this, &path, &name] {
        ErrorBox::aboutFile(shownFileName(name), [this, &path] { openButtonFile(path); });
        fileName_ = name;
        recent_.add(name);
        updateTitle();
    });
}

QString DesignerWindow::shownFileName(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

void DesignerWindow::openButtonFile(const std::string& path) {
    // Read into a copy and apply it only once the whole file was read: a file that fails
    // part-way leaves the design, the controls and the preview as they were.
    ButtonDesign loaded = st_.design;
    tessaly::ButtonFile::ReadNotes notes;
    const bool captionOn = tessaly::ButtonFile::open(path, loaded, {}, &notes);
    // The reader gives a file's path relative to the working folder when the design's
    // name was relative; the file dialogs move that folder, so the window holds it whole:
    // the working folder in front, and otherwise as written ("link/../t.png" is not
    // "t.png" when link is a symbolic link).
    for (const DesignFields::Row& row : DesignFields::all()) {
        if (row.type == DesignFields::Type::Path && !(loaded.*row.text).empty()) {
            std::error_code error;
            const std::filesystem::path whole = std::filesystem::absolute(loaded.*row.text, error);
            if (!error) {
                loaded.*row.text = whole.string();
            }
        }
    }
    // The reader refuses heights and depths for which no percentage exists, so this
    // holds for every design an open can produce; checked before anything changes.
    const std::optional<int32_t> pct = tessaly::percentFromDepth(loaded.depth, loaded.buttonheight);
    if (!pct) {
        throw tessaly::Error(tessaly::kInvalidNumericInput);
    }
    // Applied in the reader's order: the caption switch (its handler sets the caption
    // and the caption controls) comes before the caption, which replaces what it set.
    st_.design = loaded;
    ui_.textbutton->setChecked(captionOn); // runs textbuttonClick when the state changes
    st_.design.buttontext = loaded.buttontext;
    refreshAfterOpen(*pct);
    // A design from a later version opens with what this version knows, one whose extended
    // lines stop early with those before the line that stopped them; what was passed over
    // is named, whether or not status messages are on, since saving leaves it out.
    if (!notes.empty()) {
        QStringList texts;
        for (const std::string& text : notes.texts()) {
            texts << QString::fromStdString(text);
        }
        QString shown = texts.join(QStringLiteral("; "));
        shown[0] = shown[0].toUpper();
        ui_.StatusBar1->setText(shown);
    }
    // One step of its own, clean: undo brings back the design (and file) before it.
    history_.recordOpen(snapshot(), fileName_, QFile::decodeName(QByteArray::fromStdString(path)));
}

void DesignerWindow::refreshAfterOpen(qint64 depthPercent) {
    const ButtonDesign& d = st_.design;
    st_.updating = true;
    ui_.Button->setChecked(true); // runs ButtonClick when Text mode was selected
    const DepthSetting opened{depthPercent, 0};
    syncControls(true, &opened);
    st_.updating = false;
    drawbutton(0);
    ui_.CheckBox4->setChecked(d.fontbold == 1);
    ui_.CheckBox3->setChecked(d.fontitalic == 1);
    ui_.CheckBox2->setChecked(d.fontunderline == 1);
    if (panel_ != nullptr) {
        panel_->showDesign(d);
    }
    status(QStringLiteral("Button loaded"));
}

void DesignerWindow::SaveClick() {
    saveAs();
}

bool DesignerWindow::saveAs() {
    // The dialog opens on the document's file (its folder and name) once it has one.
    if (!fileName_.isEmpty()) {
        SaveDialog1.fileName = fileName_;
    }
    SaveDialog1.history = recent_.folders();
    if (!dialogs_->execute(SaveDialog1, this)) {
        return false;
    }
    // A saved design always ends in .tl2, so that Open, a drop and the desktop's file
    // type find it again: "button v1.2" has an extension for the dialog, not for us.
    if (!SaveDialog1.fileName.endsWith(QStringLiteral(".tl2"), Qt::CaseInsensitive)) {
        SaveDialog1.fileName += QStringLiteral(".tl2");
    }
    saveTo(SaveDialog1.fileName);
    return true;
}

bool DesignerWindow::saveDocument() {
    if (fileName_.isEmpty()) {
        return saveAs();
    }
    saveTo(fileName_);
    return true;
}

void DesignerWindow::saveTo(const QString& fileName) {
    ErrorBox::aboutFile(shownFileName(fileName), [this, &fileName] {
        tessaly::ButtonFile::save(localPath(fileName), st_.design, ui_.textbutton->isChecked());
    });
    status(QStringLiteral("Button saved"));
    fileName_ = fileName;
    // The next change is a step of its own, never merged into the saved one.
    history_.breakMerge();
    history_.stack().setClean();
    recent_.add(fileName);
    updateTitle();
}

void DesignerWindow::saveoptionsClick() {
    tessaly::Options written = st_.options;
    // The boxes are written, not the options; they always agree.
    written.exportpressed = ui_.pressedbutton->isChecked();
    written.showstatus = ui_.messages->isChecked();
    written.progressive = ui_.CheckBox1->isChecked();
    // Into the start folder, wherever the file dialogs have moved the working directory
    // (or into the configuration folder, made when missing).
    const std::string path = optionsLocation_.writePath(st_.startdir);
    ErrorBox::aboutFile(optionsLocation_.shownName(path), [this, &path, &written] {
        optionsLocation_.prepareWrite();
        tessaly::OptionsFile::write(path, written);
    });
    status(QStringLiteral("Options File saved"));
}

void DesignerWindow::ExportClick() {
    if (!dialogs_->execute(ExportDialog, this)) {
        return;
    }
    // The filter chosen in the dialog picks what is written; any other index writes nothing.
    const tessaly::ExportChoices::Choice* choice =
        tessaly::ExportChoices::atFilterIndex(ExportDialog.filterIndex);
    if (choice == nullptr) {
        return;
    }
    // Every filter: a name that is only an extension (".hidden") would write a hidden
    // file without a name, so it is refused before anything is drawn or written.
    const std::string chosen = localPath(ExportDialog.fileName);
    tessaly::FileNames::refuseHiddenExportName(chosen);
    const tessaly::ExportChoices::Files files =
        tessaly::ExportChoices::files(*choice, chosen, st_.options.exportpressed);
    // A picture written over the design's own texture would replace what it draws with.
    tessaly::FileNames::refuseTextureOverwrite(st_.design.texture, files.all);
    using Kind = tessaly::ExportChoices::Kind;
    if (choice->kind == Kind::Sheet || choice->kind == Kind::NineSlice) {
        // The files tessaly-export --sheet (--nine-slice) --css --atlas writes.
        if (!confirmCompanions(files.all, files.picture)) {
            return;
        }
        tessaly::SetExport sets(*text_, surface_.buttonFace());
        const tessaly::ButtonExporter::Result result =
            sets.prepare(st_.design, st_.design, tessaly::ExportChoices::setRequest(*choice),
                         files.picture)
                .write();
        status(QString::fromStdString(result.statusText));
        return;
    }
    tessaly::ButtonExporter::Hooks hooks;
    // The preview shows the pressed look while the pressed file is written, then the
    // normal button again.
    bool pressedDrawn = false;
    hooks.pressedDrawn = [this, &pressedDrawn] {
        pressedDrawn = true;
        drawbuttonpressed();
    };
    hooks.normalRedrawn = [this, &pressedDrawn] {
        drawbutton(0);
        st_.render.pressedshown = false;
        followZoom();
        pressedDrawn = false;
    };
    tessaly::ButtonExporter::Result result;
    try {
        // The picture and, with exportpressed, the pressed one, named from the dialog's
        // file name with the choice's extension; at 2x the design rendered at twice its size.
        const bool twice = choice->kind == Kind::Picture2x;
        const tessaly::ButtonDesign design =
            twice ? tessaly::SetExport::scaled(st_.design, 2) : st_.design;
        result = exporter_->exportFiles(design, st_.options, choice->format, files.picture,
                                        files.pressed, hooks);
        if (twice) {
            result.statusText += " at 2\u00d7";
        }
    } catch (...) {
        // A failure while the pressed look is up ends in the normal look all the same.
        if (pressedDrawn) {
            hooks.normalRedrawn();
        }
        throw;
    }
    if (!result.statusText.empty()) {
        status(QString::fromStdString(result.statusText));
    }
}

bool DesignerWindow::confirmCompanions(const std::vector<std::string>& files,
                                       const std::string& chosen) {
    // The chosen file itself is replaced without a question, as every export replaces
    // it; the files written beside it were never named by the user.
    QStringList existing;
    for (const std::string& file : files) {
        if (file != chosen && QFileInfo::exists(QFile::decodeName(file.c_str()))) {
            existing << QFileInfo(QFile::decodeName(file.c_str())).fileName();
        }
    }
    if (existing.isEmpty()) {
        return true;
    }
    const QString text =
        (existing.size() == 1 ? QStringLiteral("This file beside the export already exists:")
                              : QStringLiteral("These files beside the export already exist:")) +
        QStringLiteral("\n\n") + existing.join(QLatin1Char('\n')) +
        QStringLiteral("\n\nReplace them?");
    return dialogs_->confirm(ErrorBox::title(), text, this);
}

// ---------------------------------------------------------------------------------------
// About, Exit

void DesignerWindow::ensureInfoWindows() {
    if (form2_ == nullptr) {
        ownPromo_.reset(InfoWindows::createPromo());
        form2_ = ownPromo_.get();
    }
    if (aboutwin_ == nullptr) {
        ownAbout_.reset(InfoWindows::createAbout(form2_));
        aboutwin_ = ownAbout_.get();
    }
}

void DesignerWindow::AboutClick() {
    ensureInfoWindows();
    aboutwin_->exec();
}

void DesignerWindow::ExitClick() {
    if (!maySaveChanges()) {
        return;
    }
    ensureInfoWindows();
    form2_->exec();
    QCoreApplication::exit(1);
}

// ---------------------------------------------------------------------------------------
// Pressed preview and options

void DesignerWindow::buttonpress(int X, int Y) {
    // The open rectangle around (112, 82) of the shape, halves by unsigned division.
    const qint64 w2 = st_.design.buttonwidth / 2;
    const qint64 h2 = st_.design.buttonheight / 2;
    const bool inside = 112 - w2 < X && X < 112 + w2 && 82 - h2 < Y && Y < 82 + h2;
    if (inside && !st_.render.pressedshown) {
        drawbuttonpressed();
    }
}

void DesignerWindow::buttonreleased() {
    if (st_.render.pressedshown) {
        drawbutton(0);
    }
    st_.render.pressedshown = false;
    followZoom();
}

void DesignerWindow::messagesClick() {
    if (!ui_.messages->isChecked()) {
        ui_.StatusBar1->setText(QStringLiteral(" "));
        st_.options.showstatus = false;
    }
    if (ui_.messages->isChecked()) {
        st_.options.showstatus = true;
        ui_.StatusBar1->setText(QStringLiteral("StatusBar activated"));
    }
}

void DesignerWindow::pressedbuttonClick() {
    clearStatus();
    st_.options.exportpressed = ui_.pressedbutton->isChecked();
}

void DesignerWindow::CheckBox1Click() {
    clearStatus();
    st_.options.progressive = ui_.CheckBox1->isChecked();
}

void DesignerWindow::TrackBar1Change() {
    clearStatus();
    st_.options.compression = ui_.TrackBar1->Position();
}

// ---------------------------------------------------------------------------------------
// The design as a document

template <class F> void DesignerWindow::runHandler(int source, F&& handler, bool held) {
    // Handlers that run nested (a box checked by Open, say) are part of the outer step.
    ++handlerDepth_;
    ErrorBox::run(this, std::forward<F>(handler));
    --handlerDepth_;
    // Also after an error: whatever the handler changed before it is a step.
    if (handlerDepth_ == 0) {
        history_.record(source, snapshot(), held);
    }
}

DesignHistory::Snapshot DesignerWindow::snapshot() const {
    return {st_.design, ui_.textbutton->isChecked(), sliders_->depth().slider->Position()};
}

void DesignerWindow::applySnapshot(const DesignHistory::Snapshot& s, const QString* fileName) {
    ButtonDesign& d = st_.design;
    d = s.design;
    // The caption switch's handler sets the caption and the caption controls; the
    // snapshot's caption replaces what it set, as Open does.
    ui_.textbutton->setChecked(s.captionOn);
    d.buttontext = s.design.buttontext;
    // Sliders and read-outs of both modes follow; the edit mode stays as the user left it.
    const bool wasUpdating = st_.updating;
    st_.updating = true;
    const DepthSetting depth{s.depthPercent, sliders_->depth().slider->minimum()};
    syncControls(true, &depth);
    if (ui_.btntxt->isChecked()) {
        syncControls(false, nullptr);
    }
    st_.updating = wasUpdating;
    // The style boxes show the design; their handlers would only set it again.
    const std::pair<QCheckBox*, uint8_t> styles[] = {{ui_.CheckBox2, d.fontunderline},
                                                     {ui_.CheckBox3, d.fontitalic},
                                                     {ui_.CheckBox4, d.fontbold}};
    for (const auto& [box, flag] : styles) {
        const QSignalBlocker quiet(box);
        box->setChecked(flag == 1);
    }
    if (panel_ != nullptr) {
        panel_->showDesign(d);
    }
    drawbutton(0);
    if (fileName != nullptr) {
        fileName_ = *fileName;
    }
    updateTitle();
}

QString DesignerWindow::documentName() const {
    return fileName_.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(fileName_).fileName();
}

void DesignerWindow::updateTitle() {
    static const QString app = QStringLiteral("Tessaly 2.0");
    const bool modified = !history_.stack().isClean();
    // The untouched start keeps the plain caption; Qt shows "*" for [*] while modified.
    if (fileName_.isEmpty() && !modified) {
        setWindowTitle(app);
    } else if (fileName_.isEmpty()) {
        setWindowTitle(app + QStringLiteral("[*]"));
    } else {
        setWindowTitle(documentName() + QStringLiteral("[*] \u2013 ") + app);
    }
    setWindowModified(modified);
}

bool DesignerWindow::maySaveChanges() {
    if (history_.stack().isClean()) {
        return true;
    }
    switch (dialogs_->askSaveChanges(documentName(), this)) {
    case DialogSeam::SaveAnswer::Save: {
        bool saved = false;
        ErrorBox::run(this, [this, &saved] { saved = saveDocument(); });
        return saved;
    }
    case DialogSeam::SaveAnswer::Discard:
        return true;
    case DialogSeam::SaveAnswer::Cancel:
        break;
    }
    return false;
}

void DesignerWindow::closeEvent(QCloseEvent* event) {
    if (maySaveChanges()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void DesignerWindow::showRecentMenu() {
    recentMenu_->clear();
    const QStringList files = recent_.list();
    if (files.isEmpty()) {
        recentMenu_->addAction(QStringLiteral("No recent files"))->setEnabled(false);
    }
    for (int i = 0; i < files.size(); ++i) {
        // &1 ... &9, &0: each entry has its key.
        const QString label = QStringLiteral("&%1 %2").arg((i + 1) % 10).arg(files[i]);
        const QString file = files[i];
        connect(recentMenu_->addAction(label), &QAction::triggered, this, [this, file] {
            runHandler(DesignHistory::kOwnStep, [this, file] { openFile(file); });
        });
    }
    recentMenu_->popup(ui_.Load->mapToGlobal(QPoint(0, ui_.Load->height())));
    if (!files.isEmpty()) {
        recentMenu_->setActiveAction(recentMenu_->actions().constFirst());
    }
}

// ---------------------------------------------------------------------------------------
// The Extended panel

bool DesignerWindow::isPanelOpen() const {
    return panel_ != nullptr && !panel_->isHidden();
}

void DesignerWindow::setPanelOpen(bool open) {
    if (open && panel_ == nullptr) {
        createPanel();
    }
    {
        const QSignalBlocker quiet(panelAction_);
        panelAction_->setChecked(open);
    }
    if (panel_ != nullptr) {
        if (open) {
            panel_->showDesign(st_.design);
        }
        panel_->setVisible(open);
    }
    // The window grows to the right, so nothing of the classic layout moves.
    setFixedSize(open ? ExtendedPanel::kWindowWidth : kClientWidth, kClientHeight);
    UserSettings::open().setValue(QLatin1String(kPanelOpenKey), open);
}

void DesignerWindow::createPanel() {
    panel_ = new ExtendedPanel(this, panelAction_);
    // Slider and choice changes merge while a burst lasts, as the classic sliders'; a
    // file chosen or dropped is a step of its own.
    connect(panel_, &ExtendedPanel::valueChosen, this, [this](int row, qint64 value, bool held) {
        runHandler(
            kPanelSource + row, [this, row, value] { extendedValue(row, value); }, held);
    });
    connect(panel_, &ExtendedPanel::sliderGrabbed, this, [this] { history_.breakMerge(); });
    connect(panel_, &ExtendedPanel::fileRequested, this, [this](int row) {
        runHandler(DesignHistory::kOwnStep, [this, row] { chooseExtendedFile(row); });
    });
    connect(panel_, &ExtendedPanel::fileCleared, this, [this](int row) {
        runHandler(DesignHistory::kOwnStep, [this, row] { clearExtendedFile(row); });
    });
    // Typing merges into one step while it lasts, as the caption box's.
    connect(panel_, &ExtendedPanel::textChosen, this, [this](int row, const QString& text) {
        runHandler(kPanelSource + row, [this, row, text] {
            clearStatus();
            st_.design.*DesignFields::all()[std::size_t(row)].text = text.toStdString();
            drawbutton(0);
        });
    });
    // The panel's controls come after the classic window's last tab stop.
    QWidget* previous = ui_.Shape1;
    for (QWidget* stop : panel_->tabStops()) {
        QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
    shortcutPriority_->watch(panel_);
}

void DesignerWindow::extendedValue(int row, qint64 value) {
    clearStatus();
    DesignFields::all()[std::size_t(row)].set(st_.design, value);
    drawbutton(0);
    panel_->showDesign(st_.design);
}

void DesignerWindow::chooseExtendedFile(int row) {
    const DesignFields::Row& field = DesignFields::all()[std::size_t(row)];
    FileDialogState& dialog = fileDialogs_[row];
    if (dialog.title.isEmpty()) {
        dialog.kind = FileDialogState::Kind::Open;
        dialog.title = QStringLiteral("Choose ") + ExtendedPanel::heading(field);
        dialog.filter = QStringLiteral("Pictures|*.png *.jpg *.jpeg *.bmp|All files|*");
    }
    // The dialog opens on the design's file while it has one.
    const std::string& current = st_.design.*field.text;
    if (!current.empty()) {
        dialog.fileName = QFile::decodeName(QByteArray::fromStdString(current));
    }
    if (!dialogs_->execute(dialog, this)) {
        return;
    }
    // Held whole: the dialogs move the working folder. Read (and checked) before the
    // design changes, so a file that cannot be drawn leaves everything as it was.
    const std::string path = localPath(QFileInfo(dialog.fileName).absoluteFilePath());
    tessaly::TextureCache::load(path);
    clearStatus();
    st_.design.*field.text = path;
    drawbutton(0);
    panel_->showDesign(st_.design);
}

void DesignerWindow::clearExtendedFile(int row) {
    clearStatus();
    st_.design.*DesignFields::all()[std::size_t(row)].text = std::string();
    drawbutton(0);
    panel_->showDesign(st_.design);
}

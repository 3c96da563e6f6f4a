#include "app/window/designerwindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>

#include "app/actions/exportactions.h"
#include "app/actions/fileactions.h"
#include "app/dialogs/dialogseam.h"
#include "app/dialogs/infowindows.h"
#include "app/dialogs/qtdialogs.h"
#include "app/panels/extendedpanel.h"
#include "app/panels/previewzoom.h"
#include "app/panels/statesview.h"
#include "app/widgets/colourswatch.h"
#include "app/widgets/errorbox.h"
#include "app/widgets/filedropfilter.h"
#include "app/widgets/hintcontroller.h"
#include "app/widgets/readout.h"
#include "app/widgets/scrollbar.h"
#include "app/widgets/shapewidget.h"
#include "app/widgets/shortcutpriority.h"
#include "app/widgets/statusbar.h"
#include "app/widgets/trackbar.h"
#include "app/widgets/usersettings.h"
#include "app/window/preview.h"
#include "core/base/exactmath.h"
#include "core/base/unicodetext.h"
#include "core/files/designfields.h"
#include "core/render/buttonrenderer.h"
#include "core/render/fonttextrenderer.h"
#include "core/render/texturecache.h"

using tessaly::ButtonDesign;
using tessaly::DesignFields;

namespace {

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
      document_([this](const DesignHistory::Snapshot& s, const QString* fileName) {
          applySnapshot(s, fileName);
      }),
      ownText_(text == nullptr ? std::make_unique<tessaly::FontTextRenderer>() : nullptr),
      text_(text == nullptr ? ownText_.get() : text),
      preview_(std::make_unique<Preview>(document_.state(), *text_, toRgb(DesignerUi::buttonFace()),
                                         [this](const QRect& r) { update(r); })),
      ownDialogs_(dialogs == nullptr ? std::make_unique<QtDialogs>() : nullptr),
      dialogs_(dialogs == nullptr ? ownDialogs_.get() : dialogs), documentActions_(*this) {
    // The surface covers the whole client area, so a paint fills everything it is asked to.
    setAttribute(Qt::WA_OpaquePaintEvent);

    ui_.setupUi(this);
    sliders_ = std::make_unique<SliderBindings>(this);
    DesignerView& view = *this;
    fileActions_ = std::make_unique<FileActions>(view);
    exportActions_ = std::make_unique<ExportActions>(view);
    hints_ = new HintController(this);
    connectHandlers();
    // A button file dropped anywhere on the window, the caption box included, is opened.
    auto* drops = new FileDropFilter([this](const QString& path) { openFile(path); }, this);
    drops->watch(this);

    ErrorBox::run(nullptr, [this] { startUp(); });
    // The history starts at the design start-up made; undo goes no further back.
    document_.history().reset(snapshot());
    connect(&document_, &DesignDocument::titleChanged, this, &DesignerWindow::updateTitle);
    updateTitle();
    restorePanel();
}

DesignerWindow::~DesignerWindow() {
    // The document goes after what the title is made of: nothing of this window may
    // answer it then.
    document_.disconnect(this);
}

void DesignerWindow::setInfoWindows(QDialog* about, QDialog* promo) {
    aboutWindow_ = about;
    promoWindow_ = promo;
}

void DesignerWindow::openFile(const QString& path) {
    fileActions_->openFile(path);
}

void DesignerWindow::openLocalFile(const std::string& path) {
    fileActions_->openLocalFile(path);
}

QMenu* DesignerWindow::recentMenu() const {
    return fileActions_->recentMenu();
}

const tessaly::Surface& DesignerWindow::surface() const {
    return preview_->surface();
}

// ---------------------------------------------------------------------------------------
// Start-up

void DesignerWindow::startUp() {
    ButtonDesign& d = state().design;
    ui_.buttonModeButton->setChecked(true); // runs buttonModeChosen
    ui_.fontButton->setEnabled(true);
    const DepthSetting start{ButtonDesign::kStartupDepthPercent,
                             sliders_->depth().buttonRow->control.minimum};
    syncControls(true, &start);
    // Without the cap at half the width: start-up derives the depth as it stands.
    d.depth = tessaly::depthFromPercent(d.buttonheight, sliders_->depth().slider->Position());
    state().startdir = QFile::encodeName(QDir::currentPath()).toStdString();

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

    ui_.captionOnBox->setChecked(ButtonDesign::kStartupCaptionOn); // runs captionSwitched
    ui_.captionBox->setText(fromDesignText(d.buttontext));
    drawButton(0);
    exportActions_->prepare();
}

// ---------------------------------------------------------------------------------------
// The preview

void DesignerWindow::drawButton(int mode) {
    preview_->drawButton(mode);
    followZoom();
    nameMissingGlyphs();
    showSwatches();
}

void DesignerWindow::drawPressed() {
    preview_->drawPressed();
    followZoom();
}

void DesignerWindow::drawNormal() {
    drawButton(0);
    state().render.pressedshown = false;
    followZoom();
}

void DesignerWindow::redrawCaption() {
    preview_->redrawCaption();
    followZoom();
    nameMissingGlyphs();
    showSwatches();
}

void DesignerWindow::nameMissingGlyphs() {
    // Named whatever the status-message option: the box alone does not say which.
    const QString text = preview_->missingGlyphsNotice();
    if (!text.isEmpty()) {
        ui_.statusBar->setText(text);
    }
}

void DesignerWindow::paintEvent(QPaintEvent* event) {
    // The surface already holds the picture; painting only shows it.
    QPainter p(this);
    preview_->paint(p, event->rect(), devicePixelRatioF());
}

void DesignerWindow::followZoom() {
    if (zoom_ != nullptr) {
        zoom_->follow(state().design, state().render.pressedshown);
    }
    if (states_ != nullptr) {
        states_->follow(state().design);
    }
}

void DesignerWindow::showStates() {
    if (states_ == nullptr) {
        states_ = new StatesView(*text_, preview_->surface().buttonFace(), this);
        states_->follow(state().design);
    }
    states_->show();
    states_->raise();
    states_->activateWindow();
}

void DesignerWindow::showZoom() {
    if (zoom_ == nullptr) {
        zoom_ = new PreviewZoom(*text_, preview_->surface().buttonFace(), this);
        zoom_->follow(state().design, state().render.pressedshown);
    }
    zoom_->show();
    zoom_->raise();
    zoom_->activateWindow();
}

// ---------------------------------------------------------------------------------------
// Status bar

void DesignerWindow::status(const QString& text) {
    if (state().options.showstatus) {
        ui_.statusBar->setText(text);
    }
}

void DesignerWindow::clearStatus() {
    status(QStringLiteral(" "));
}

void DesignerWindow::notice(const QString& text) {
    ui_.statusBar->setText(text);
}

// ---------------------------------------------------------------------------------------
// Edit modes and sliders

void DesignerWindow::syncControls(bool buttonMode, const DepthSetting* depth) {
    // A switch made inside a block the program already guards leaves the guard set.
    const bool wasUpdating = state().updating;
    state().updating = true;
    sliders_->place(state().design, buttonMode, depth);
    state().updating = wasUpdating;
    sliders_->showReadouts(state().design, buttonMode, depth);
    if (depth != nullptr) {
        ui_.captionBox->setText(fromDesignText(state().design.buttontext));
    }
}

void DesignerWindow::buttonModeChosen() {
    syncControls(true, nullptr);
    status(QStringLiteral("Button adjustment selected"));
}

void DesignerWindow::textModeChosen() {
    syncControls(false, nullptr);
    status(QStringLiteral("Text adjustment selected"));
}

void DesignerWindow::sliderMoved(const SliderBinding& slider) {
    using Redraw = DesignFields::Redraw;
    // A shared slider edits the field of the edit mode; none is chosen before start-up.
    const DesignFields::Row* row = slider.buttonRow;
    if (slider.shared()) {
        row = ui_.buttonModeButton->isChecked() ? slider.buttonRow
              : ui_.textModeButton->isChecked() ? slider.textRow
                                                : nullptr;
    }
    // The caption offsets' own sliders clear the status bar even while the program moves
    // them.
    const bool ownSlider = slider.buttonRow->control.mode == DesignFields::Mode::Both;
    if (ownSlider) {
        clearStatus();
    }
    if (state().updating) {
        return;
    }
    if (!ownSlider) {
        clearStatus();
    }
    if (row == nullptr ||
        (row->control.redraw == Redraw::Caption && !ui_.captionOnBox->isChecked())) {
        return;
    }
    ButtonDesign& d = state().design;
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
        drawButton(0);
        break;
    case Redraw::Button:
        drawButton(0);
        break;
    case Redraw::Colour:
        drawButton(1); // the size is unchanged: only the last button's surroundings are erased
        break;
    case Redraw::Caption:
        redrawCaption();
        break;
    case Redraw::None:
        qFatal("design field %.*s: a classic slider's row says nothing to draw",
               int(row->name.size()), row->name.data());
    }
    slider.readout->setText(
        Readout::text(row->control.form, slider.isDepth() ? position : row->get(d)));
}

// ---------------------------------------------------------------------------------------
// Caption controls

void DesignerWindow::captionTyped() {
    clearStatus();
    state().design.buttontext = toDesignText(ui_.captionBox->text());
    redrawCaption();
}

void DesignerWindow::chooseFont() {
    ButtonDesign& d = state().design;
    // The dialog opens on the design's face, size and style. A face the system lacks is
    // shown as its closest match; accepting that match keeps the design's own name.
    const QString designFace = fromDesignText(d.fontname);
    fontDialog_.face = designFace;
    // The dialog's sizes are the em height the caption is drawn at (a cell height of 36
    // pixels is 32 pixels per em in Arial's twin, 24 points), as the renderer sizes the
    // face; a renderer that does not say takes the cell height (a negative one is the em
    // height already).
    const qint64 height = d.textheight < 0 ? -static_cast<qint64>(d.textheight) : d.textheight;
    qint64 em = height;
    if (auto* fonts = dynamic_cast<tessaly::FontTextRenderer*>(text_)) {
        em = fonts->metrics(tessaly::ButtonRenderer::captionFont(d)).ppem;
    }
    fontDialog_.pixelHeight = static_cast<int>(std::clamp<qint64>(em, 1, 1000000));
    fontDialog_.weight = d.fontbold == 1 ? 700 : 400;
    fontDialog_.italic = d.fontitalic == 1;
    const QString shownFace = QFontInfo(QFont(designFace)).family();
    if (!dialogs_->execute(fontDialog_, this)) {
        return;
    }
    if (fontDialog_.face != shownFace || shownFace == designFace) {
        d.fontname = std::string(
            tessaly::firstCharacters(toDesignText(fontDialog_.face), tessaly::kMaxFaceName));
    }
    d.fontbold = fontDialog_.weight > 400 ? 1 : 0;
    d.fontitalic = fontDialog_.italic ? 1 : 0;
    redrawCaption();
    ui_.boldBox->setChecked(d.fontbold == 1);
    ui_.italicBox->setChecked(d.fontitalic == 1);
}

void DesignerWindow::captionSwitched() {
    clearStatus();
    ButtonDesign& d = state().design;
    QWidget* captionControls[] = {ui_.horizontalOffsetSlider,
                                  ui_.verticalOffsetSlider,
                                  ui_.horizontalOffsetReadout,
                                  ui_.verticalOffsetReadout,
                                  ui_.underlineBox,
                                  ui_.italicBox,
                                  ui_.boldBox,
                                  ui_.captionBox,
                                  ui_.captionColourSwatch};
    if (ui_.captionOnBox->isChecked()) {
        ui_.fontButton->setEnabled(true);
        ui_.textModeButton->setEnabled(true);
        d.buttontext = "text";
        for (QWidget* w : captionControls) {
            w->setEnabled(true);
        }
    }
    if (!ui_.captionOnBox->isChecked()) {
        ui_.textModeButton->setEnabled(false);
        ui_.buttonModeButton->setChecked(true); // runs buttonModeChosen when Text mode was selected
        d.buttontext.clear();
        ui_.fontButton->setEnabled(false);
        for (QWidget* w : captionControls) {
            w->setEnabled(false);
        }
    }
    ui_.captionBox->setText(fromDesignText(d.buttontext));
    redrawCaption();
}

void DesignerWindow::styleClicked(QCheckBox* box, uint8_t ButtonDesign::*flag, const char* style) {
    state().design.*flag = box->isChecked() ? 1 : 0;
    // The simple-mode text: kept by the status bar, never displayed.
    if (state().options.showstatus) {
        ui_.statusBar->setSimpleText(
            QString::fromLatin1(style) +
            (box->isChecked() ? QStringLiteral(" selected") : QStringLiteral(" deselected")));
    }
    redrawCaption();
}

void DesignerWindow::underlineClicked() {
    styleClicked(ui_.underlineBox, &ButtonDesign::fontunderline, "Underline");
}

void DesignerWindow::italicClicked() {
    styleClicked(ui_.italicBox, &ButtonDesign::fontitalic, "Italic");
}

void DesignerWindow::boldClicked() {
    styleClicked(ui_.boldBox, &ButtonDesign::fontbold, "Bold");
}

// ---------------------------------------------------------------------------------------
// Files, export, About and Exit

void DesignerWindow::openClicked() {
    fileActions_->open();
}

void DesignerWindow::saveClicked() {
    fileActions_->saveAs();
}

void DesignerWindow::exportClicked() {
    exportActions_->exportDesign();
}

bool DesignerWindow::captionOn() const {
    return ui_.captionOnBox->isChecked();
}

void DesignerWindow::showOpened(const ButtonDesign& design, bool captionOn, qint64 depthPercent) {
    // Applied in the reader's order: the caption switch (its handler sets the caption
    // and the caption controls) comes before the caption, which replaces what it set.
    state().design = design;
    ui_.captionOnBox->setChecked(captionOn); // runs captionSwitched when the state changes
    state().design.buttontext = design.buttontext;
    refreshAfterOpen(depthPercent);
}

void DesignerWindow::refreshAfterOpen(qint64 depthPercent) {
    const ButtonDesign& d = state().design;
    state().updating = true;
    ui_.buttonModeButton->setChecked(true); // runs buttonModeChosen when Text mode was selected
    const DepthSetting opened{depthPercent, 0};
    syncControls(true, &opened);
    state().updating = false;
    drawButton(0);
    ui_.boldBox->setChecked(d.fontbold == 1);
    ui_.italicBox->setChecked(d.fontitalic == 1);
    ui_.underlineBox->setChecked(d.fontunderline == 1);
    if (panel_ != nullptr) {
        panel_->showDesign(d);
    }
    status(QStringLiteral("Button loaded"));
}

void DesignerWindow::ensureInfoWindows() {
    if (promoWindow_ == nullptr) {
        ownPromo_.reset(InfoWindows::createPromo());
        promoWindow_ = ownPromo_.get();
    }
    if (aboutWindow_ == nullptr) {
        ownAbout_.reset(InfoWindows::createAbout(promoWindow_));
        aboutWindow_ = ownAbout_.get();
    }
}

void DesignerWindow::aboutClicked() {
    ensureInfoWindows();
    aboutWindow_->exec();
}

void DesignerWindow::exitClicked() {
    if (!fileActions_->maySaveChanges()) {
        return;
    }
    ensureInfoWindows();
    promoWindow_->exec();
    QCoreApplication::exit(1);
}

void DesignerWindow::closeEvent(QCloseEvent* event) {
    if (fileActions_->maySaveChanges()) {
        event->accept();
    } else {
        event->ignore();
    }
}

// ---------------------------------------------------------------------------------------
// Pressed preview

void DesignerWindow::previewPressed(int X, int Y) {
    // The open rectangle around (112, 82) of the shape, halves by unsigned division.
    const qint64 w2 = state().design.buttonwidth / 2;
    const qint64 h2 = state().design.buttonheight / 2;
    const bool inside = 112 - w2 < X && X < 112 + w2 && 82 - h2 < Y && Y < 82 + h2;
    if (inside && !state().render.pressedshown) {
        drawPressed();
    }
}

void DesignerWindow::previewReleased() {
    if (state().render.pressedshown) {
        drawButton(0);
    }
    state().render.pressedshown = false;
    followZoom();
}

// ---------------------------------------------------------------------------------------
// The design as a document

void DesignerWindow::step(int source, const std::function<void()>& handler, bool held) {
    documentActions_.step(source, handler, held);
}

DesignHistory::Snapshot DesignerWindow::snapshot() const {
    return {state().design, ui_.captionOnBox->isChecked(), sliders_->depth().slider->Position()};
}

void DesignerWindow::applySnapshot(const DesignHistory::Snapshot& s, const QString* fileName) {
    ButtonDesign& d = state().design;
    d = s.design;
    // The caption switch's handler sets the caption and the caption controls; the
    // snapshot's caption replaces what it set, as Open does.
    ui_.captionOnBox->setChecked(s.captionOn);
    d.buttontext = s.design.buttontext;
    // Sliders and read-outs of both modes follow; the edit mode stays as the user left it.
    const bool wasUpdating = state().updating;
    state().updating = true;
    const DepthSetting depth{s.depthPercent, sliders_->depth().slider->minimum()};
    syncControls(true, &depth);
    if (ui_.textModeButton->isChecked()) {
        syncControls(false, nullptr);
    }
    state().updating = wasUpdating;
    // The style boxes show the design; their handlers would only set it again.
    const std::pair<QCheckBox*, uint8_t> styles[] = {{ui_.underlineBox, d.fontunderline},
                                                     {ui_.italicBox, d.fontitalic},
                                                     {ui_.boldBox, d.fontbold}};
    for (const auto& [box, flag] : styles) {
        const QSignalBlocker quiet(box);
        box->setChecked(flag == 1);
    }
    if (panel_ != nullptr) {
        panel_->showDesign(d);
    }
    drawButton(0);
    if (fileName != nullptr) {
        document_.setFileName(*fileName);
    }
    updateTitle();
}

void DesignerWindow::updateTitle() {
    setWindowTitle(document_.title());
    setWindowModified(document_.isModified());
}

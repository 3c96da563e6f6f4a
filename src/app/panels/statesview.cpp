#include "app/panels/statesview.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

#include "app/panels/previewzoom.h"
#include "app/panels/zoomview.h"
#include "app/widgets/toolplacement.h"
#include "core/base/error.h"
#include "core/sets/setexport.h"

using State = tessaly::ButtonSet::State;

const std::vector<State>& StatesView::states() {
    static const std::vector<State> list{State::Normal, State::Hover, State::Pressed,
                                         State::Disabled, State::Focus};
    return list;
}

const std::vector<uint32_t>& StatesView::exportScales() {
    static const std::vector<uint32_t> list{2, 3, 4};
    return list;
}

StatesView::StatesView(tessaly::TextRenderer& text, tessaly::Rgb buttonFace, QWidget* parent)
    : QWidget(parent, Qt::Tool), set_(text, buttonFace) {
    setObjectName(QStringLiteral("States"));
    setWindowTitle(QStringLiteral("States"));

    scaleChoice_ = new QComboBox(this);
    scaleChoice_->setObjectName(QStringLiteral("StatesScale"));
    for (uint32_t scale : exportScales()) {
        scaleChoice_->addItem(QStringLiteral("%1\u00d7").arg(scale), QVariant::fromValue(scale));
    }
    auto* label = new QLabel(QStringLiteral("Export &scale:"), this);
    label->setBuddy(scaleChoice_);
    auto* top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(scaleChoice_);
    top->addStretch();

    // The frames in a grid: a column per look under its name, each scale's row of
    // frames under a line that says its scale and size.
    frames_ = new QWidget;
    auto* grid = new QGridLayout(frames_);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    for (std::size_t i = 0; i < states().size(); ++i) {
        QString name = QString::fromUtf8(tessaly::ButtonSet::name(states()[i]));
        name[0] = name[0].toUpper();
        grid->addWidget(new QLabel(name, frames_), 0, int(i), Qt::AlignLeft | Qt::AlignBottom);
    }
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        Row& row = rows_[r];
        const int at = 2 * int(r) + 1;
        row.info = new QLabel(frames_);
        row.info->setWordWrap(true);
        row.info->setObjectName(r == 0 ? QStringLiteral("StatesInfo1x")
                                       : QStringLiteral("StatesInfoScaled"));
        grid->addWidget(row.info, at, 0, 1, int(states().size()));
        for (std::size_t i = 0; i < states().size(); ++i) {
            auto* view = new ZoomView(frames_);
            // Only a picture here: no pressed look to ask for.
            view->unsetCursor();
            row.views.push_back(view);
            grid->addWidget(view, at + 1, int(i), Qt::AlignLeft | Qt::AlignTop);
        }
        row.frames.resize(states().size());
    }
    grid->setColumnStretch(int(states().size()), 1);
    grid->setRowStretch(2 * int(rows_.size()) + 1, 1);

    area_ = new QScrollArea(this);
    auto* area = area_;
    area->setWidget(frames_);
    area->setWidgetResizable(true);
    area->setBackgroundRole(QPalette::Window);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(area, 1);

    connect(scaleChoice_, &QComboBox::currentIndexChanged, this, [this] { render(); });
    // Below the designer (the row of looks is wide), else above or beside it.
    if (parent != nullptr) {
        using Side = ToolPlacement::Side;
        new ToolPlacement(this, parent->window(), QStringLiteral("StatesWindow"),
                          {Side::Below, Side::Above, Side::Right, Side::Left});
    }
}

StatesView::~StatesView() = default;

void StatesView::follow(const tessaly::ButtonDesign& design) {
    design_ = design;
    if (isVisible()) {
        render();
    }
}

void StatesView::setExportScale(uint32_t scale) {
    const int index = scaleChoice_->findData(QVariant::fromValue(scale));
    if (index >= 0) {
        scaleChoice_->setCurrentIndex(index);
    }
}

uint32_t StatesView::exportScale() const {
    return exportScales().at(std::size_t(std::max(0, scaleChoice_->currentIndex())));
}

const QImage& StatesView::frame(State state, bool atExportScale) const {
    const auto at = std::find(states().begin(), states().end(), state) - states().begin();
    return rows_[atExportScale ? 1 : 0].frames.at(std::size_t(at));
}

ZoomView* StatesView::frameView(State state, bool atExportScale) const {
    const auto at = std::find(states().begin(), states().end(), state) - states().begin();
    return rows_[atExportScale ? 1 : 0].views.at(std::size_t(at));
}

QString StatesView::rowInfo(bool atExportScale) const {
    return rows_[atExportScale ? 1 : 0].info->text();
}

QSize StatesView::sizeHint() const {
    // Room for every frame without scrolling, as far as the screen allows.
    const QSize whole = QWidget::sizeHint() - area_->sizeHint() + frames_->sizeHint() +
                        QSize(2 * area_->frameWidth(), 2 * area_->frameWidth());
    const QScreen* shown = screen();
    return shown != nullptr ? whole.boundedTo(shown->availableGeometry().size() * 9 / 10) : whole;
}

void StatesView::setVisible(bool visible) {
    if (visible && !isVisible()) {
        render();
        // At first as large as its frames need, not Qt's two thirds of the screen; later
        // as the user (or the kept place) sized it.
        if (!testAttribute(Qt::WA_Resized)) {
            resize(sizeHint());
        }
    }
    QWidget::setVisible(visible);
}

void StatesView::render() {
    renderRow(rows_[0], 1);
    renderRow(rows_[1], exportScale());
}

void StatesView::renderRow(Row& row, uint32_t scale) {
    const std::size_t count = states().size();
    try {
        // The set's sheet of the design at this scale, as SetExport::prepare draws a
        // sheet (scale 1) or its high-density twin, with the set's default hover.
        const tessaly::ButtonDesign design =
            scale > 1 ? tessaly::SetExport::scaled(design_, scale) : design_;
        const tessaly::Picture sheet =
            set_.sheet(design, states(), tessaly::SetExport::Request().hover);
        const QImage stacked = PreviewZoom::toImage(sheet);
        const int w = int(design.buttonwidth);
        const int h = int(design.buttonheight);
        for (std::size_t i = 0; i < count; ++i) {
            row.frames[i] = stacked.copy(0, int(i) * h, w, h);
            row.views[i]->setPicture(row.frames[i], 1);
        }
        row.info->setText(QStringLiteral("%1\u00d7: %2 \u00d7 %3 pixels").arg(scale).arg(w).arg(h));
    } catch (const tessaly::Error& e) {
        // Too large to render at this scale: said above the row.
        for (std::size_t i = 0; i < count; ++i) {
            row.frames[i] = QImage();
            row.views[i]->setPicture(QImage(), 1);
        }
        row.info->setText(
            QStringLiteral("%1\u00d7: %2").arg(scale).arg(QString::fromUtf8(e.what())));
    }
}

void StatesView::keyPressEvent(QKeyEvent* event) {
    // Escape closes the window, as it closes a dialog; from any of its controls, since
    // none of them takes the key (an open list takes it first and closes itself).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

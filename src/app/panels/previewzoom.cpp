/*
 * Shows the current button design enlarged, or rendered at a larger export scale, in a tool
 * window. follow, the step list, the view's held signal and the show event all lead to render,
 * which draws from the stored design, the two pressed flags and the chosen step. A design that
 * arrives while the window is hidden is only stored, and is drawn when the window is next shown.
 */
#include "app/panels/previewzoom.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

#include "app/panels/zoomview.h"
#include "app/widgets/toolplacement.h"
#include "core/base/error.h"
#include "core/sets/setexport.h"

// The position in this list is the combo box's index, so the order matters to setStep and render.
// The first number magnifies the finished picture, the second scales the design before rendering:
// "4×" shows the same pixels four times as large, "At export scale 4×" renders a design four times
// the size and shows it as it is.
const std::vector<PreviewZoom::Step>& PreviewZoom::steps() {
    static const std::vector<Step> list{
        {"1\u00d7", 1, 1},
        {"2\u00d7", 2, 1},
        {"4\u00d7", 4, 1},
        {"8\u00d7", 8, 1},
        {"At export scale 2\u00d7", 1, 2},
        {"At export scale 3\u00d7", 1, 3},
        {"At export scale 4\u00d7", 1, 4},
    };
    return list;
}

PreviewZoom::PreviewZoom(tessaly::TextRenderer& text, tessaly::Rgb buttonFace, QWidget* parent)
    : QWidget(parent, Qt::Tool), exporter_(text, buttonFace) {
    setObjectName(QStringLiteral("Zoom"));
    setWindowTitle(QStringLiteral("Zoom"));
    choice_ = new QComboBox(this);
    choice_->setObjectName(QStringLiteral("ZoomChoice"));
    // Filled before the signal is connected: the first item changes the current index, and render
    // would otherwise run before view_ and info_ exist.
    for (const Step& s : steps()) {
        choice_->addItem(QString::fromUtf8(s.label));
    }
    auto* label = new QLabel(QStringLiteral("&Zoom:"), this);
    label->setBuddy(choice_);
    info_ = new QLabel(this);
    info_->setObjectName(QStringLiteral("ZoomInfo"));
    view_ = new ZoomView;
    view_->setObjectName(QStringLiteral("ZoomView"));
    area_ = new QScrollArea(this);
    // The scroll area takes ownership of the view, which was made without a parent.
    area_->setWidget(view_);
    area_->setAlignment(Qt::AlignCenter);
    area_->setBackgroundRole(QPalette::Window);

    auto* top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(choice_);
    top->addStretch();
    top->addWidget(info_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(area_, 1);
    resize(480, 360);

    connect(choice_, &QComboBox::currentIndexChanged, this, [this] { render(); });
    connect(view_, &ZoomView::held, this, [this](bool down) {
        held_ = down;
        render();
    });
    // Beside the designer, right of it where the screen has room, never over it.
    if (parent != nullptr) {
        using Side = ToolPlacement::Side;
        new ToolPlacement(this, parent->window(), QStringLiteral("ZoomWindow"),
                          {Side::Right, Side::Left, Side::Below, Side::Above});
    }
}

PreviewZoom::~PreviewZoom() = default;

void PreviewZoom::follow(const tessaly::ButtonDesign& design, bool previewPressed) {
    // Stored even while hidden, since showEvent renders from these members.
    design_ = design;
    previewPressed_ = previewPressed;
    if (isVisible()) {
        render();
    }
}

void PreviewZoom::setStep(int index) {
    choice_->setCurrentIndex(index);
}

int PreviewZoom::step() const {
    return choice_->currentIndex();
}

const QImage& PreviewZoom::picture() const {
    return view_->picture();
}

QImage PreviewZoom::toImage(const tessaly::Picture& picture) {
    QImage image(int(picture.width), int(picture.height), QImage::Format_RGB888);
    for (uint32_t y = 0; y < picture.height; ++y) {
        // Copied line by line because QImage pads its lines to four bytes: at a width of 5 pixels
        // a row has 15 bytes, but the image's line takes 16.
        std::memcpy(image.scanLine(int(y)), picture.row(y), picture.rowBytes());
    }
    return image;
}

void PreviewZoom::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    render();
}

void PreviewZoom::render() {
    // With nothing selected the index is -1, which is taken as the first step.
    const Step& s = steps().at(std::size_t(std::max(0, choice_->currentIndex())));
    // Holding the mouse on the view or the preview's own pressed state is enough to show the
    // pressed look.
    const bool pressed = held_ || previewPressed_;
    try {
        const tessaly::ButtonDesign design =
            s.exportScale > 1 ? tessaly::SetExport::scaled(design_, s.exportScale) : design_;
        // PNG: the picture as tessaly-export --format png [--scale N] [--pressed] writes
        // it, the pressed one taken as the preview's pressed look shows it.
        tessaly::ButtonExporter::Pictures pictures =
            exporter_.render(design, tessaly::PictureFormat::Png, pressed);
        const QImage image = toImage(pressed ? pictures.pressed : pictures.normal);
        view_->setPicture(image, s.magnification);
        // These are the rendered picture's own pixels: magnification leaves the numbers alone, an
        // export scale raises them.
        info_->setText(
            QStringLiteral("%1 \u00d7 %2 pixels").arg(image.width()).arg(image.height()));
    } catch (const tessaly::Error& e) {
        // Too large to render at this scale: said in place of the picture.
        view_->setPicture(QImage(), s.magnification);
        info_->setText(QString::fromUtf8(e.what()));
    }
    // Recorded after a failed render too, so it tells which look was last asked for.
    shownPressed_ = pressed;
}

void PreviewZoom::keyPressEvent(QKeyEvent* event) {
    // Escape closes the window, as it closes a dialog; from any of its controls, since
    // none of them takes the key (an open list takes it first and closes itself).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

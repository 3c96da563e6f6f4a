#pragma once
// Every look of the button at once: a window beside the designer that shows the design's
// normal, hover, pressed, disabled and focus looks side by side, at 1x and at an export
// scale of 2 to 4 (the design rendered at N times its size, as tessaly-export --scale N
// renders a sheet's high-density twin). The pictures are the frames of the sprite sheet a
// button set exports (ButtonSet::sheet, the call SetExport makes, with the set's default
// hover colour), cut apart; so each shown frame is an exported frame, pixel for pixel.
// The window follows every edit of the design while it is shown; Escape closes it.

#include <QImage>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

#include "core/base/rgb.h"
#include "core/render/buttondesign.h"
#include "core/sets/buttonset.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QScrollArea;
class ZoomView;

namespace tessaly {
class TextRenderer;
}

class StatesView : public QWidget {
    Q_OBJECT
public:
    /// The looks shown, left to right: normal, hover, pressed, disabled, focus.
    static const std::vector<tessaly::ButtonSet::State>& states();
    /// The export scales offered beside 1x: 2, 3 and 4; the first is the start.
    static const std::vector<uint32_t>& exportScales();

    /// text draws the captions and must outlive the window; buttonFace as the preview's
    /// (what shows through where a picture has no pixels of the button).
    StatesView(tessaly::TextRenderer& text, tessaly::Rgb buttonFace, QWidget* parent = nullptr);
    ~StatesView() override;

    /// The design to show; drawn again at once when shown (when hidden, at its next
    /// showing).
    void follow(const tessaly::ButtonDesign& design);

    /// Chooses the export scale of the lower row (one of exportScales()).
    void setExportScale(uint32_t scale);
    uint32_t exportScale() const;

    /// The frame shown for state at 1x (atExportScale false) or at the export scale:
    /// W x H pixels of the design's size times the scale; empty when that picture could
    /// not be rendered (the row then says why).
    const QImage& frame(tessaly::ButtonSet::State state, bool atExportScale) const;
    /// The picture widget of a frame, as it paints it.
    ZoomView* frameView(tessaly::ButtonSet::State state, bool atExportScale) const;
    /// The line above a row: its scale and size ("2×: 160 × 100 pixels"), or why it
    /// could not be rendered.
    QString rowInfo(bool atExportScale) const;

    /// Room for all frames, within the screen.
    QSize sizeHint() const override;
    /// Drawn before it shows, so that the window opens at the size of its pictures.
    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    /// One row of frames: 1x or the export scale.
    struct Row {
        QLabel* info = nullptr;       ///< scale and size, or why it could not be rendered
        std::vector<ZoomView*> views; ///< in the order of states()
        std::vector<QImage> frames;
    };
    void render();
    void renderRow(Row& row, uint32_t scale);

    tessaly::ButtonSet set_;
    tessaly::ButtonDesign design_;
    QComboBox* scaleChoice_;
    QScrollArea* area_;
    QWidget* frames_; ///< the grid of frames inside area_
    std::array<Row, 2> rows_;
};

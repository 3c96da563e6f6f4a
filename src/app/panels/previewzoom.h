#pragma once
// A closer look at the button: a window beside the designer that shows the design's
// picture magnified 1, 2, 4 or 8 times (nearest neighbour, for checking single pixels),
// or as tessaly-export --scale 2 to 4 renders it. The pictures come from the core's
// export rendering (ButtonExporter::render, and SetExport::scaled for the export
// scales, the calls the exporter makes), so they are the exported pixels exactly. The
// window follows every edit of the design while it is shown, and shows the pressed look
// while a mouse button is held on its picture or on the designer's preview. It opens
// beside the designer, where the user last put it (ToolPlacement); Escape closes it.

#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

#include "core/base/rgb.h"
#include "core/export/buttonexporter.h"
#include "core/render/buttondesign.h"

class QComboBox;
class QLabel;
class QScrollArea;
class ZoomView;

namespace tessaly {
class TextRenderer;
}

class PreviewZoom : public QWidget {
    Q_OBJECT
public:
    /// One entry of the zoom list: the picture of the design at exportScale times its
    /// size (1: the design itself), drawn magnification times.
    struct Step {
        const char* label;
        int magnification;
        uint32_t exportScale;
    };
    /// 1×, 2×, 4×, 8×, then export scale 2×, 3×, 4×; index 0 is the start.
    static const std::vector<Step>& steps();

    /// text draws the captions and must outlive the window; buttonFace as the preview's.
    PreviewZoom(tessaly::TextRenderer& text, tessaly::Rgb buttonFace, QWidget* parent = nullptr);
    ~PreviewZoom() override;

    /// The design to show and whether the preview shows the pressed look; draws again
    /// at once when the window is shown (when hidden, at its next showing).
    void follow(const tessaly::ButtonDesign& design, bool previewPressed);

    /// Chooses an entry of steps().
    void setStep(int index);
    int step() const;

    /// The picture shown, unmagnified (empty when the design could not be rendered).
    const QImage& picture() const;
    bool showsPressed() const { return shownPressed_; }
    ZoomView* view() const { return view_; }

    /// A core picture as a Qt image, pixel for pixel.
    static QImage toImage(const tessaly::Picture& picture);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void render();

    tessaly::ButtonExporter exporter_;
    tessaly::ButtonDesign design_;
    bool previewPressed_ = false;
    bool held_ = false;
    bool shownPressed_ = false;
    QComboBox* choice_;
    QLabel* info_;
    QScrollArea* area_;
    ZoomView* view_;
};

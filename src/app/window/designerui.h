#pragma once
// The designer window's controls, in the manner of a form generated from a .ui file:
// setupUi() sets the window's own properties and creates every control of the table in
// designercontrol.h (DesignerControl::all()) at its place, with its caption, font, hint
// and tab order, and keeps the controls the window works with in the members below.
// Every control's objectName is its name in that table, which is how the tests find it.
//
// Which design field each slider edits in each mode, its range and read-out form, is the
// field table's knowledge (core/designfields.h); SliderBindings (sliderbinding.h) binds
// the sliders to it.

#include <QColor>
#include <QFont>

struct DesignerControl;
class ColourSwatch;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class ScrollBar;
class ShapeWidget;
class StatusBar;
class TrackBar;

struct DesignerUi {
    /// Client area size in pixels.
    static constexpr int kClientWidth = 481;
    static constexpr int kClientHeight = 387;

    QGroupBox* buttonFileFrame = nullptr;
    QGroupBox* optionsFrame = nullptr;
    QGroupBox* propertiesFrame = nullptr;
    QGroupBox* modeFrame = nullptr;
    QGroupBox* captionFrame = nullptr;
    QGroupBox* styleFrame = nullptr;
    QGroupBox* infoFrame = nullptr;
    QPushButton* openButton = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* exportButton = nullptr;
    QCheckBox* exportPressedBox = nullptr;
    QLabel* exportPressedLabel = nullptr;
    QCheckBox* statusMessagesBox = nullptr;
    QLabel* statusMessagesLabel = nullptr;
    QLabel* jpegLabel = nullptr;
    QCheckBox* progressiveBox = nullptr;
    QLabel* progressiveLabel = nullptr;
    QLabel* compressionLabel = nullptr;
    TrackBar* compressionBar = nullptr;
    QLabel* compressionLowLabel = nullptr;
    QLabel* compressionHighLabel = nullptr;
    QPushButton* saveOptionsButton = nullptr;
    QRadioButton* buttonModeButton = nullptr;
    QRadioButton* textModeButton = nullptr;
    ColourSwatch* buttonColourSwatch = nullptr;
    ColourSwatch* captionColourSwatch = nullptr;
    ScrollBar* widthSlider = nullptr;
    ScrollBar* heightSlider = nullptr;
    ScrollBar* depthSlider = nullptr;
    ScrollBar* redSlider = nullptr;
    ScrollBar* greenSlider = nullptr;
    ScrollBar* blueSlider = nullptr;
    ScrollBar* lightSlider = nullptr;
    ScrollBar* horizontalOffsetSlider = nullptr;
    ScrollBar* verticalOffsetSlider = nullptr;
    QLineEdit* widthReadout = nullptr;
    QLineEdit* heightReadout = nullptr;
    QLineEdit* depthReadout = nullptr;
    QLineEdit* redReadout = nullptr;
    QLineEdit* greenReadout = nullptr;
    QLineEdit* blueReadout = nullptr;
    QLineEdit* lightReadout = nullptr;
    QLineEdit* captionBox = nullptr;
    QLineEdit* horizontalOffsetReadout = nullptr;
    QLineEdit* verticalOffsetReadout = nullptr;
    QCheckBox* captionOnBox = nullptr;
    QPushButton* fontButton = nullptr;
    QCheckBox* underlineBox = nullptr;
    QCheckBox* italicBox = nullptr;
    QCheckBox* boldBox = nullptr;
    QLabel* horizontalLabel = nullptr;
    QLabel* verticalLabel = nullptr;
    QLabel* horizontalPositionLabel = nullptr;
    QLabel* verticalPositionLabel = nullptr;
    QPushButton* aboutButton = nullptr;
    QPushButton* exitButton = nullptr;
    ShapeWidget* previewOutline = nullptr;
    ShapeWidget* previewHighlight = nullptr;
    StatusBar* statusBar = nullptr;

    /// Sets the window's own properties (caption, title-bar buttons, fixed client size,
    /// font, background) and creates every control in it, tab order included.
    void setupUi(QWidget* window);

    /// The system button-face colour: the window's background and the preview's.
    static QColor buttonFace();

private:
    QWidget* createControl(QWidget* window, const DesignerControl& control, QWidget* parent);
    void stackOverlaps(QWidget* window);
    void setupTabOrder(QWidget* window);
};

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
    QGroupBox* Properties = nullptr;
    QGroupBox* ButtonOrText = nullptr;
    QGroupBox* Textadjust = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QPushButton* Load = nullptr;
    QPushButton* Save = nullptr;
    QPushButton* Export = nullptr;
    QCheckBox* pressedbutton = nullptr;
    QLabel* button2 = nullptr;
    QCheckBox* messages = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label5 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    TrackBar* TrackBar1 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QPushButton* saveoptions = nullptr;
    QRadioButton* Button = nullptr;
    QRadioButton* btntxt = nullptr;
    ScrollBar* ScrollBar1 = nullptr;
    ScrollBar* ScrollBar2 = nullptr;
    ScrollBar* ScrollBar3 = nullptr;
    ScrollBar* ScrollBar4 = nullptr;
    ScrollBar* ScrollBar5 = nullptr;
    ScrollBar* ScrollBar6 = nullptr;
    ScrollBar* ScrollBar7 = nullptr;
    ScrollBar* ScrollBar8 = nullptr;
    ScrollBar* ScrollBar9 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QLineEdit* Edit6 = nullptr;
    QLineEdit* Edit7 = nullptr;
    QLineEdit* Edit8 = nullptr;
    QLineEdit* Edit9 = nullptr;
    QLineEdit* Edit10 = nullptr;
    QCheckBox* textbutton = nullptr;
    QPushButton* Font = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* About = nullptr;
    QPushButton* Exit = nullptr;
    ShapeWidget* Shape1 = nullptr;
    ShapeWidget* Shape2 = nullptr;
    StatusBar* StatusBar1 = nullptr;

    /// Sets the window's own properties (caption, title-bar buttons, fixed client size,
    /// font, background) and creates every control in it, tab order included.
    void setupUi(QWidget* window);

    /// The system button-face colour: the window's background and the preview's.
    static QColor buttonFace();
    /// The system scroll-bar colour: the read-outs' background.
    static QColor scrollBarColour();
    /// Gives box the read-outs' look: read-only, the small read-out font, the scroll-bar
    /// colour behind the text, no text margins.
    static void makeReadout(QLineEdit* box);

private:
    QWidget* createControl(QWidget* window, const DesignerControl& control, QWidget* parent);
    void stackOverlaps(QWidget* window);
    void setupTabOrder(QWidget* window);
};

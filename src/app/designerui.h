#pragma once
// The designer window's controls and their layout, in the manner of a form generated
// from a .ui file: setupUi() creates every control at its place with its caption, font,
// hint and tab order; DesignerWindow keeps one DesignerUi privately and connects the
// handlers. Every control's objectName is its name in the layout tables, which is how
// the description, the tests and this table find it.
//
// Object name   | Role                     | Ui member       | DesignerWindow handler
// --------------|--------------------------|-----------------|---------------------------
// Form1         | DesignerWindow           | (the window)    | FormCreate, paintEvent
// ButtonFile    | QGroupBox "Button-File"  | buttonFileFrame |
// Options       | QGroupBox "Options"      | optionsFrame    |
// Properties    | QGroupBox "Properties"   | Properties      |
// ButtonOrText  | QGroupBox (mode frame)   | ButtonOrText    |
// Textadjust    | QGroupBox "Button-Text"  | Textadjust      |
// GroupBox1     | QGroupBox "Style"        | GroupBox1       |
// GroupBox2     | QGroupBox (About, Exit)  | GroupBox2       |
// Load          | QPushButton "Open"       | Load            | LoadClick
// Save          | QPushButton "Save"       | Save            | SaveClick
// Export        | QPushButton "Export"     | Export          | ExportClick
// pressedbutton | QCheckBox                | pressedbutton   | pressedbuttonClick
// messages      | QCheckBox                | messages        | messagesClick
// CheckBox1     | QCheckBox "use Progr."   | CheckBox1       | CheckBox1Click
// TrackBar1     | TrackBar                 | TrackBar1       | TrackBar1Change
// saveoptions   | QPushButton              | saveoptions     | saveoptionsClick
// Button        | QRadioButton "Button"    | Button          | ButtonClick
// btntxt        | QRadioButton "Text"      | btntxt          | btntxtClick
// ScrollBar1..7 | ScrollBar (horizontal)   | ScrollBar1..7   | ScrollBar1Change..7Change
// ScrollBar8    | ScrollBar (horizontal)   | ScrollBar8      | ScrollBar8Change
// ScrollBar9    | ScrollBar (vertical)     | ScrollBar9      | ScrollBar9Change
// Edit1..7      | QLineEdit, read-only     | Edit1..7        | (read-outs)
// Edit8         | QLineEdit, caption text  | Edit8           | textenter
// Edit9, Edit10 | QLineEdit, read-only     | Edit9, Edit10   | (read-outs)
// textbutton    | QCheckBox                | textbutton      | textbuttonClick
// Font          | QPushButton              | Font            | fontselect
// CheckBox2     | QCheckBox "Underline"    | CheckBox2       | CheckBox2Click
// CheckBox3     | QCheckBox "Italic"       | CheckBox3       | CheckBox3Click
// CheckBox4     | QCheckBox "Bold"         | CheckBox4       | CheckBox4Click
// About         | QPushButton              | About           | AboutClick
// Exit          | QPushButton              | Exit            | ExitClick
// Shape1,Shape2 | ShapeWidget              | Shape1, Shape2  | buttonpress, buttonreleased
// StatusBar1    | StatusBar                | StatusBar1      | (status texts)
// Width, Height, Red, Green, Blue, Depth, Light, button2, Label1..Label10
//               | QLabel                   | (not kept)      |
//
// Which design field each slider edits in each mode, its range and read-out form, is
// the slider-row tables' knowledge (designerwindow.cpp).

#include <QColor>
#include <QFont>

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

private:
    void setupTabOrder(QWidget* window);
};

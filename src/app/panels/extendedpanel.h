#pragma once
// The "Extended" panel: the controls of the design fields beyond the classic layout,
// beside it on the right. The window grows by the panel's width while it is open;
// nothing of the classic layout moves. The panel is built from the table of design
// fields: every field whose control is in the Extended mode gets a control of its kind,
// named as the table names it, in table order, with a heading from the field's label:
//   Slider       a horizontal slider and its read-out, range and read-out form from the row
//   Choice       one radio button per word of the field (object "<control>-<word>"), one
//                exclusive group; arrow keys move among them, only the checked one is a
//                tab stop
//   FileChooser  a button that asks for the file (the control's name), the chosen file's
//                name ("<control>Name"), and a button for none ("<control>None")
//   TextBox      a one-line text box (the control's name); a value the field does not
//                take gives the box a warning look and a hint saying what it takes
// A new extended field is a row of that table; a Choice shown as other than one line of
// labelled buttons also gets a row of the grid table in extendedpanel.cpp.
//
// The panel only shows the design and hands what the user chose to its DesignEditor
// (designeditor.h), which stores it, draws and records the step of the editing history.

#include <QGroupBox>
#include <QList>
#include <QRect>

#include <vector>

#include "core/files/designfields.h"
#include "core/render/buttondesign.h"

class DesignEditor;
class QAction;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class ScrollBar;

class ExtendedPanel : public QGroupBox {
    Q_OBJECT
public:
    /// The panel's place in window coordinates: right of the classic layout (481 wide),
    /// as high as its frames.
    static constexpr QRect kRect{487, 0, 193, 369};
    /// The window's client width while the panel is open.
    static constexpr int kWindowWidth = kRect.x() + kRect.width();

    /// Builds the panel's controls as a child of window at kRect, hidden. hideAction: the
    /// action that closes the panel, offered by a button at its foot; editor: what the
    /// panel's controls edit (it outlives the panel).
    ExtendedPanel(QWidget* window, QAction* hideAction, DesignEditor& editor);

    /// Sets every control to design's values; runs no handler and emits nothing.
    void showDesign(const tessaly::ButtonDesign& design);

    /// The panel's focusable controls in tab order; of a choice's buttons only the checked
    /// one takes the focus by Tab.
    QList<QWidget*> tabStops() const;

    /// A field's label as the panel heads its control: "light position" gives "Light
    /// position".
    static QString heading(const tessaly::DesignFields::Row& row);

private:
    /// The controls made for one field; what the field's kind does not use stays null.
    struct Field {
        int row = 0;
        ScrollBar* slider = nullptr;
        QLineEdit* readout = nullptr;
        QButtonGroup* choices = nullptr;
        QPushButton* choose = nullptr;
        QLabel* fileName = nullptr;
        QPushButton* none = nullptr;
        QLineEdit* text = nullptr;
    };

    void addSlider(Field& field, const QLabel* heading);
    void addChoice(Field& field);
    void addFileChooser(Field& field);
    void addTextBox(Field& field);
    /// Gives box the warning look when the field of row does not take its text.
    void checkText(int row, QLineEdit* box);
    /// Of a choice's buttons only the checked one is a tab stop; the arrow keys reach
    /// the others.
    static void followChecked(QButtonGroup* group);

    DesignEditor& editor_;
    std::vector<Field> fields_;
    QPushButton* hide_ = nullptr;
};

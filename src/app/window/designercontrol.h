#pragma once
// One control of the designer window as data: its object name, what kind of control it is,
// where it sits, its caption and hint, whether it is a tab stop, the DesignerUi member
// that keeps it and the handler its event runs. DesignerControl::all() is the window's
// whole layout, in tab order; DesignerUi::setupUi builds the window from it,
// DesignerWindow::connectHandlers connects the handlers from it, and the tests check the
// window against it. A new control is one row here (plus its member and its handler); a
// new slider gets its range, read-out and field from its row in the field table
// (core/designfields.h) instead of a handler.
//
// Events by kind (see DesignerWindow for when each runs):
//   PushButton       clicked                  handler
//   CheckBox         toggled                  handler
//   RadioButton      toggled to checked       handler (only the checked one is a tab stop)
//   Slider           valueChanged             the field table's binding (no handler here)
//   TrackBar         Change                   handler
//   Swatch           clicked                  handler, a step of its own in the history
//   Readout          a typed value            its slider's binding (no handler here)
//   TextBox          key release, textEdited  handler
//   Shape            mouse press / release    press(x, y) / handler
//                    Space down / up (focused) press at the button's centre / handler
// Frames, labels and the status bar have no handler.
//
// Controls are created in the table's order, containers before what they hold; siblings
// that overlap stack so that the lower one covers the bottom rows of the one above it
// (the read-outs, the style check boxes), and the preview's upper outline (Shape1) lies
// above the lower one.

#include <QObject>
#include <QRect>

#include <span>
#include <type_traits>

class DesignerWindow;
class QWidget;
struct DesignerUi;

struct DesignerControl {
    enum class Kind {
        Frame,          ///< QGroupBox, caption as its title
        Label,          ///< QLabel sized to its text; the row gives the position only
        PushButton,     ///< QPushButton; Enter and Space act on it when focused
        CheckBox,       ///< QCheckBox; a caption wider than the box is set closer
        RadioButton,    ///< QRadioButton; radio buttons of one container exclude each other
        Slider,         ///< horizontal ScrollBar, minimum at the left
        VerticalSlider, ///< vertical ScrollBar, minimum at the top, short thumb
        Readout,        ///< ValueBox in the small read-out font: a slider's value, typed or shown
        Swatch,         ///< ColourSwatch: shows a colour, opens the colour dialog
        TextBox,        ///< QLineEdit for typed text, no length limit
        TrackBar,       ///< TrackBar
        Shape,          ///< ShapeWidget, a one-pixel outline (colour: look)
        StatusBar,      ///< StatusBar
    };
    /// The font or colour a control has beyond its kind's.
    enum class Look {
        Plain,      ///< the window's font
        Underlined, ///< the window's font, underlined
        ModeSwitch, ///< the window's face at 13 pixels, underlined
        Highlight,  ///< outline in the system highlight colour
        GrayText,   ///< outline in the system grey-text colour
    };
    using Handler = void (DesignerWindow::*)();
    using PressHandler = void (DesignerWindow::*)(int x, int y);
    /// Stores the created control into its DesignerUi member; false when the control is
    /// not of the member's type.
    using Keep = bool (*)(DesignerUi& ui, QWidget* control);

    const char* name; ///< objectName, also the name in the tests
    Kind kind;
    const char* container; ///< objectName of the parent: "Form1" (the window) or a frame
    QRect rect;            ///< window coordinates in pixels; a label's size is 0 x 0
    const char* caption;   ///< UTF-8, "" for none
    const char* hint;      ///< UTF-8, nullptr for none
    Look look;
    /// A tab stop, reached in the table's order; otherwise it never takes the focus. A
    /// shape that is one takes the focus by Tab only, never by a click.
    bool tab;
    Keep keep;                    ///< nullptr: the control is not kept in DesignerUi
    Handler event;                ///< the kind's event; nullptr for none
    PressHandler press = nullptr; ///< Shape only: a mouse press, in shape coordinates

    /// Every control of the window in tab order, containers before what they contain.
    static std::span<const DesignerControl> all();

    /// The Keep function of a DesignerUi member.
    template <auto Member> static bool keepIn(DesignerUi& ui, QWidget* control);
};

template <auto Member> bool DesignerControl::keepIn(DesignerUi& ui, QWidget* control) {
    using Pointer = std::remove_reference_t<decltype(ui.*Member)>;
    auto* typed = qobject_cast<Pointer>(control);
    ui.*Member = typed;
    return typed != nullptr;
}

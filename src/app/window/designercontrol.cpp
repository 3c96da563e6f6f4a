/*
 * Supplies the designer window's layout as one constant table, so that geometry, caption, hint,
 * focus and handlers of a control are edited together in a single row. A row names its parent by
 * string, and a parent other than the window has its own row earlier, so a builder can walk the
 * table once from top to bottom. The keep column casts to the concrete widget type and the event
 * columns point at DesignerWindow members, which is why the full headers are included here. Row
 * order carries three meanings at once: creation, stacking among siblings and tab order. Moving a
 * row can change all three.
 */
#include "app/window/designercontrol.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/widgets/colourswatch.h"
#include "app/widgets/scrollbar.h"
#include "app/widgets/shapewidget.h"
#include "app/widgets/statusbar.h"
#include "app/widgets/trackbar.h"
#include "app/window/designerui.h"
#include "app/window/designerwindow.h"

// The span refers to a function-local static array, so it stays valid after the call, and its
// length follows the number of rows. Positions are window coordinates even for nested controls:
// Edit1 at (312, 232) inside Properties at (128, 184) lies at (184, 48) within that frame, so
// shifting a frame means editing the rows it holds as well. Later siblings lie above earlier ones:
// Edit1 fills rows 232 to 250 and Edit2 starts at 248, so Edit2 covers the last three; swapping
// the two would hide Edit2's top instead. Adjoining frames share an edge: ButtonFile ends on row
// 112, where Options begins.
std::span<const DesignerControl> DesignerControl::all() {
    using K = Kind;
    using L = Look;
    using Ui = DesignerUi;
    using W = DesignerWindow;
    // Shared by the check box pressedbutton and the label button2, whose text carries the caption
    // on one line down. They are separate widgets, so both rows must name the hint, or the second
    // part of the visible caption would have none. Their parents differ: the check box belongs to
    // Form1 and comes after the Options frame, so it lies above that frame and above the label
    // inside it. The box covers rows 128 to 144 and the label starts at 144, so they meet on one
    // row. As a child of Form1, the box would not follow if Options were moved or hidden.
    static constexpr const char* kPressed = "Exorts two pictures when selected";
    // Used by the check box messages and by Label8, which finishes its caption. Here both are
    // children of Options, so row order alone decides the stacking: the box fills rows 160 to 176,
    // and the label, created later, starts at 176 and lies on top there. The label row has no
    // handler. The box's handler writes to the status bar directly: unchecking blanks the text
    // before showstatus goes false, checking sets showstatus before the text appears. StatusBar1
    // is the table's last row, so that handler has no status bar to write to until the whole table
    // has been built.
    static constexpr const char* kMessages = "Switch StatusBar on/off";
    // Both preview outlines carry this hint, so the text stays the same as the pointer crosses
    // from one to the other. They are equal in size, 225 by 169, with Shape2 one pixel right of
    // and below Shape1; Shape1 comes later in the table and so lies on top. Both rows name the
    // same release and press handlers. The other rows leave the last column out, and press then
    // defaults to nullptr. Press coordinates count from the shape's own corner, so the window
    // point (138, 18) is (10, 10) in Shape1 but (9, 9) in Shape2.
    static constexpr const char* kPreview = "Press the button to see how it looks pressed";
    // Tab stops run from Load to Exit. Shape1 stands after saveoptions rather than beside Shape2,
    // so the focus passes from the left column to the preview and then to the mode switch. A
    // slider comes directly before its read-out, except that Edit9 precedes ScrollBar8. Being a
    // stop says nothing about handlers: sliders and read-outs are stops with a null event.
    // Mnemonics are a second keyboard route to the push buttons. The letters in use are O, S, E,
    // P, F, A and X; a new button needs another one, because Qt clicks neither button when two
    // share a letter.
    constexpr bool Tab = true; // a tab stop, in the table's order
    // Keeps frames, labels, the status bar and Shape2 out of the keyboard round. Among these,
    // Shape2 alone has handlers, so it can answer the mouse without taking the focus, which leaves
    // a single stop for the preview. ButtonOrText holds no rows of its own: the radio buttons,
    // swatches, sliders and read-outs that lie over it belong to Properties. As their sibling it
    // must stay ahead of them in the table, or it would cover them and take their clicks. The two
    // radio buttons need their common parent, since Qt makes radio buttons exclusive among
    // siblings.
    constexpr bool No = false;

    // clang-format off
    static const DesignerControl kControls[] = {
        // name          kind              container     left, top, width × height  caption               hint       look           tab  keep                               event
        // The preview frame's lower outline (the upper, Shape1, follows the Options frame).
        {"Shape2",       K::Shape,         "Form1",      {129,   9, 225, 169}, "",                   kPreview,  L::Highlight,  No,  &keepIn<&Ui::previewHighlight>,          &W::previewReleased, &W::previewPressed},
        // Frames, below everything they hold.
        {"ButtonFile",   K::Frame,         "Form1",      {  0,   0, 121, 113}, "Button-File",        nullptr,   L::Plain,      No,  &keepIn<&Ui::buttonFileFrame>, nullptr},
        {"Options",      K::Frame,         "Form1",      {  0, 112, 121, 257}, "Options",            nullptr,   L::Plain,      No,  &keepIn<&Ui::optionsFrame>,    nullptr},
        {"Properties",   K::Frame,         "Form1",      {128, 184, 225, 185}, "Properties",         nullptr,   L::Plain,      No,  &keepIn<&Ui::propertiesFrame>,      nullptr},
        {"ButtonOrText", K::Frame,         "Properties", {168, 200, 177, 121}, "",                   "Use the Radio Buttons to switch edit-mode",
                                                                                                                L::Plain,      No,  &keepIn<&Ui::modeFrame>,    nullptr},
        {"Textadjust",   K::Frame,         "Form1",      {360,   0, 121, 289}, "Button-Text",        nullptr,   L::Plain,      No,  &keepIn<&Ui::captionFrame>,      nullptr},
        {"GroupBox1",    K::Frame,         "Textadjust", {368,  88, 105,  73}, "Style",              nullptr,   L::Plain,      No,  &keepIn<&Ui::styleFrame>,       nullptr},
        {"GroupBox2",    K::Frame,         "Form1",      {360, 288, 121,  81}, "",                   nullptr,   L::Plain,      No,  &keepIn<&Ui::infoFrame>,       nullptr},
        // The rows run in tab order, as the eye reads the window: the left column, the
        // middle one (the preview, then the Properties frame), the right one, each from top to
        // bottom and each row from left to right.
        // "Button-File" frame; the buttons belong to the window and lie above the frames.
        // Every push button has a mnemonic (Alt and the underlined letter).
        {"Load",         K::PushButton,    "Form1",      {  8,  16, 105,  25}, "&Open",              nullptr,   L::Plain,      Tab, &keepIn<&Ui::openButton>,            &W::openClicked},
        {"Save",         K::PushButton,    "Form1",      {  8,  48, 105,  25}, "&Save",              nullptr,   L::Plain,      Tab, &keepIn<&Ui::saveButton>,            &W::saveClicked},
        {"Export",       K::PushButton,    "Form1",      {  8,  80, 105,  25}, "&Export",            nullptr,   L::Plain,      Tab, &keepIn<&Ui::exportButton>,          &W::exportClicked},
        // "Options" frame. The labels under the check boxes continue their captions.
        {"pressedbutton",K::CheckBox,      "Form1",      {  8, 128,  97,  17}, "export pressed",     kPressed,  L::Plain,      Tab, &keepIn<&Ui::exportPressedBox>,   &W::exportPressedClicked},
        {"button2",      K::Label,         "Options",    { 32, 144,   0,   0}, "button too ",        kPressed,  L::Plain,      No,  &keepIn<&Ui::exportPressedLabel>,         nullptr},
        {"messages",     K::CheckBox,      "Options",    {  8, 160,  97,  17}, "show StatusBar-",    kMessages, L::Plain,      Tab, &keepIn<&Ui::statusMessagesBox>,        &W::statusMessagesClicked},
        {"Label8",       K::Label,         "Options",    { 32, 176,   0,   0}, "messages",           kMessages, L::Plain,      No,  &keepIn<&Ui::statusMessagesLabel>,          nullptr},
        {"Label5",       K::Label,         "Options",    {  8, 200,   0,   0}, "JPeG Export:",       nullptr,   L::Underlined, No,  &keepIn<&Ui::jpegLabel>,          nullptr},
        {"CheckBox1",    K::CheckBox,      "Options",    {  8, 224,  97,  17}, "use Progressive",    nullptr,   L::Plain,      Tab, &keepIn<&Ui::progressiveBox>,       &W::progressiveClicked},
        {"Label6",       K::Label,         "Options",    { 32, 240,   0,   0}, "Encoding",           nullptr,   L::Plain,      No,  &keepIn<&Ui::progressiveLabel>,          nullptr},
        {"Label7",       K::Label,         "Options",    {  8, 264,   0,   0}, "Compression Level ", nullptr,   L::Plain,      No,  &keepIn<&Ui::compressionLabel>,          nullptr},
        {"TrackBar1",    K::TrackBar,      "Options",    {  8, 280, 105,  33}, "",                   "minimum Compression means maximum picture quality",
                                                                                                                L::Plain,      Tab, &keepIn<&Ui::compressionBar>,       &W::compressionChanged},
        {"Label9",       K::Label,         "Options",    { 16, 312,   0,   0}, "0%",                 nullptr,   L::Plain,      No,  &keepIn<&Ui::compressionLowLabel>,          nullptr},
        {"Label10",      K::Label,         "Options",    { 88, 312,   0,   0}, "100%",               nullptr,   L::Plain,      No,  &keepIn<&Ui::compressionHighLabel>,         nullptr},
        {"saveoptions",  K::PushButton,    "Form1",      {  8, 336, 105,  25}, "Save O&ptions",      nullptr,   L::Plain,      Tab, &keepIn<&Ui::saveOptionsButton>,     &W::saveOptionsClicked},
        // The preview's upper outline: with the focus, Space held shows the pressed look.
        {"Shape1",       K::Shape,         "Form1",      {128,   8, 225, 169}, "",                   kPreview,  L::GrayText,   Tab, &keepIn<&Ui::previewOutline>,          &W::previewReleased, &W::previewPressed},
        // "Properties" frame: the mode switch, then the slider rows (label, slider, read-out;
        // the read-outs are 19 high at 16 apart, so each lower one covers the bottom rows of the
        // one above) in the order shown. What each slider edits, its range and read-out come
        // from the field table (core/designfields.h).
        {"Button",       K::RadioButton,   "Properties", {184, 208,  57,  17}, "Button",             nullptr,   L::ModeSwitch, Tab, &keepIn<&Ui::buttonModeButton>,          &W::buttonModeChosen},
        {"btntxt",       K::RadioButton,   "Properties", {256, 208,  49,  17}, "Text",               nullptr,   L::ModeSwitch, Tab, &keepIn<&Ui::textModeButton>,          &W::textModeChosen},
        // The colours' swatches, right of the mode switch above the read-outs' column:
        // the button's, then the caption's.
        {"ButtonColour", K::Swatch,        "Properties", {312, 209,  14,  14}, "",                   "The button's colour: click to choose one",
                                                                                                                L::Plain,      Tab, &keepIn<&Ui::buttonColourSwatch>,     &W::buttonColourClicked},
        {"CaptionColour",K::Swatch,        "Properties", {330, 209,  14,  14}, "",                   "The caption's colour: click to choose one",
                                                                                                                L::Plain,      Tab, &keepIn<&Ui::captionColourSwatch>,    &W::captionColourClicked},
        {"Width",        K::Label,         "Properties", {136, 232,   0,   0}, "Width",              nullptr,   L::Plain,      No,  nullptr,                       nullptr},
        {"ScrollBar1",   K::Slider,        "Properties", {176, 232, 129,  13}, "",                   nullptr,   L::Plain,      Tab, &keepIn<&Ui::widthSlider>,      nullptr},
        {"Edit1",        K::Readout,       "Properties", {312, 232,  33,  19}, "",                   nullptr,   L::Plain,      Tab, &keepIn<&Ui::widthReadout>,           nullptr},
        {"Height",       K::Label,         "Properties", {136, 248,   0,   0}, "Height",             nullptr,   L::Plain,      No,  nullptr,                       nullptr},
        {"ScrollBar2",   K::Slider,        "Properties", {176, 248, 129,  13}, "",                   nullptr,   L::Plain,      Tab, &keepIn<&Ui::heightSlider>,      nullptr},
        {"Edit2",        K::Readout,       "Properties", {312, 248,  33,  19}, "",                   nullptr,   L::Plain,      Tab, &keepIn<&Ui::heightReadout>,           nullptr},
        {"Red",          K::Label,         "Properties", {136, 264,   0,   0}, "Red",                nullptr,   L::Plain,      No,  nullptr,                       nullptr},
        {"ScrollBar4",   K::Slider,        "Properties", {176, 264, 129,  13}, "",                   nullptr,   L::Plain,      Tab, &keepIn<&Ui::redSlider>,      nullptr},
        {"Edit4",        K::Readout,       "Properties", {312, 264,  33,  19}, "",                   nullptr,   L::Plain,      Tab, &keepIn<&Ui::redReadout>,           nullptr},
        {"Green",        K::Label,         "Properties", {136, 280,   0,   0}, "Green",              nullptr,   L::Plain,      No,  nullptr,                       nullptr},
        {"ScrollBar5",   K::Slider,        "Properties", {176, 280, 129,  13}, "",                   nullptr,   L::Plain,      Tab, &keepIn<&Ui::greenSlider>,      nullptr},
        {"Edit5",        K::Readout,       "Properties", {312, 280,  33,  19}, "",                   nullptr,   L::Plain,      Tab, &keepIn<&Ui::greenReadout>,           nullptr},
        {"Blue",         K::Label,         "Properties", {136, 296,   0,   0}, "Blue",               nullptr,   L::Plain,      No,  nullptr,                       nullptr},
        {"ScrollBar6",   K::Slider,        "Properties", {176, 296, 129,  13}, "",                   nullptr,   L::Plain,      Tab, &keepIn<&Ui::blueSlider>,      nullptr},
        {"Edit6",        K::Readout,       "Properties", {312, 296,  33,  19}, "",                   nullptr,   L::Plain,      Tab, &keepIn<&Ui::blueReadout>,           nullptr},
        {"Depth",        K::Label,         "Properties", {136, 328,   0,   0}, "Depth",              nullptr,   L::Plain,      No,  nullptr,                       nullptr},
        {"ScrollBar3",   K::Slider,        "Properties", {176, 328, 137,  13}, "",                   nullptr,   L::Plain,      Tab, &keepIn<&Ui::depthSlider>,      nullptr},
        {"Edit3",        K::Readout,       "Properties", {320, 328,  33,  19}, "",                   nullptr,   L::Plain,      Tab, &keepIn<&Ui::depthReadout>,           nullptr},
        {"Light",        K::Label,         "Properties", {136, 344,   0,   0}, "Light",              nullptr,   L::Plain,      No,  nullptr,                       nullptr},
        {"ScrollBar7",   K::Slider,        "Properties", {176, 344, 137,  13}, "",                   nullptr,   L::Plain,      Tab, &keepIn<&Ui::lightSlider>,      nullptr},
        {"Edit7",        K::Readout,       "Properties", {320, 344,  33,  19}, "",                   nullptr,   L::Plain,      Tab, &keepIn<&Ui::lightReadout>,           nullptr},
        // "Button-Text" frame; the style check boxes belong to it, not to "Style", and run as
        // shown: Underline, Bold, Italic. The horizontal offset's read-out sits above its
        // slider, the vertical one's below.
        {"textbutton",   K::CheckBox,      "Textadjust", {368,  16,  97,  17}, "Button with Text",   nullptr,   L::Underlined, Tab, &keepIn<&Ui::captionOnBox>,      &W::captionSwitched},
        {"Edit8",        K::TextBox,       "Textadjust", {368,  40, 105,  21}, "",                   nullptr,   L::Plain,      Tab, &keepIn<&Ui::captionBox>,           &W::captionTyped},
        {"Font",         K::PushButton,    "Form1",      {368,  64, 105,  25}, "Select &Font",       nullptr,   L::Plain,      Tab, &keepIn<&Ui::fontButton>,            &W::chooseFont},
        {"CheckBox2",    K::CheckBox,      "Textadjust", {384, 104,  73,  17}, "Underline",          nullptr,   L::Plain,      Tab, &keepIn<&Ui::underlineBox>,       &W::underlineClicked},
        {"CheckBox4",    K::CheckBox,      "Textadjust", {384, 120,  49,  17}, "Bold",               nullptr,   L::Plain,      Tab, &keepIn<&Ui::boldBox>,       &W::boldClicked},
        {"CheckBox3",    K::CheckBox,      "Textadjust", {384, 136,  49,  17}, "Italic",             nullptr,   L::Plain,      Tab, &keepIn<&Ui::italicBox>,       &W::italicClicked},
        {"Label1",       K::Label,         "Textadjust", {368, 168,   0,   0}, "Horizontal",         nullptr,   L::Plain,      No,  &keepIn<&Ui::horizontalLabel>,          nullptr},
        {"Label3",       K::Label,         "Textadjust", {368, 184,   0,   0}, "Position",           nullptr,   L::Plain,      No,  &keepIn<&Ui::horizontalPositionLabel>,          nullptr},
        {"Edit9",        K::Readout,       "Textadjust", {440, 176,  33,  19}, "",                   nullptr,   L::Plain,      Tab, &keepIn<&Ui::horizontalOffsetReadout>,           nullptr},
        {"ScrollBar8",   K::Slider,        "Textadjust", {368, 200, 105,  14}, "",                   nullptr,   L::Plain,      Tab, &keepIn<&Ui::horizontalOffsetSlider>,      nullptr},
        {"Label2",       K::Label,         "Textadjust", {392, 232,   0,   0}, "Vertical",           nullptr,   L::Plain,      No,  &keepIn<&Ui::verticalLabel>,          nullptr},
        {"Label4",       K::Label,         "Textadjust", {392, 248,   0,   0}, "Position",           nullptr,   L::Plain,      No,  &keepIn<&Ui::verticalPositionLabel>,          nullptr},
        {"ScrollBar9",   K::VerticalSlider,"Textadjust", {440, 224,  14,  57}, "",                   nullptr,   L::Plain,      Tab, &keepIn<&Ui::verticalOffsetSlider>,      nullptr},
        {"Edit10",       K::Readout,       "Textadjust", {392, 264,  33,  19}, "",                   nullptr,   L::Plain,      Tab, &keepIn<&Ui::verticalOffsetReadout>,          nullptr},
        // Bottom right, below the Button-Text frame.
        {"About",        K::PushButton,    "Form1",      {368, 304, 105,  25}, "&About",             nullptr,   L::Plain,      Tab, &keepIn<&Ui::aboutButton>,           &W::aboutClicked},
        {"Exit",         K::PushButton,    "Form1",      {368, 336, 105,  25}, "E&xit",              nullptr,   L::Plain,      Tab, &keepIn<&Ui::exitButton>,            &W::exitClicked},
        // Bottom edge.
        {"StatusBar1",   K::StatusBar,     "Form1",      {  0, 370, 481,  17}, "",                   nullptr,   L::Plain,      No,  &keepIn<&Ui::statusBar>,      nullptr},
    };
    // clang-format on
    return kControls;
}

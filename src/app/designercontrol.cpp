/*
 * Holds the designer window's controls as one constant table, from which the window is created,
 * placed and connected. A row can carry a keepIn instance, which stores the created widget in a
 * DesignerUi member, and pointers to the DesignerWindow methods that handle its events. keepIn
 * casts with qobject_cast to the member's type, so the widget headers are needed here although no
 * widget is created. DesignerUi::setupUi walks the rows in order, so a row may depend on those
 * before it; the tab numbers are independent of that order and are sorted once all the controls
 * exist.
 */
#include "app/designercontrol.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/designerui.h"
#include "app/designerwindow.h"
#include "app/scrollbar.h"
#include "app/shapewidget.h"
#include "app/statusbar.h"
#include "app/trackbar.h"

// The table is a function-local static, built on the first call, and the span only views it. Every
// call therefore gives the same rows at the same addresses, which DesignerUi::setupTabOrder relies
// on when it collects and sorts pointers to them. Names must be unique and a container's row must
// come before the rows that name it, or setupUi ends the program with qFatal. The tab places run
// from 1 to 37 without a repeat; two equal places would have no defined order, because std::sort
// does not keep equal elements in sequence. Rows without a keep function can still be found by
// object name.
std::span<const DesignerControl> DesignerControl::all() {
    using K = Kind;
    using L = Look;
    using Ui = DesignerUi;
    using W = DesignerWindow;
    // Shared by the check box pressedbutton and the label button2, which together read as one
    // caption, so the hint is the same over either half. The two have different parents, yet both
    // rows give window coordinates. pressedbutton belongs to the window and stays at 8, 128, while
    // button2 belongs to Options, whose corner is at 0, 112, so setupUi moves it to 32, 32 inside
    // that frame. When a row is given another container, its rectangle therefore stays as it is.
    // The check box lies above the frame because its row comes later among the window's children.
    static constexpr const char* kPressed = "Exorts two pictures when selected";
    // Shared by the check box messages and the label Label8 that continues its caption; only the
    // check box row has a handler, so a click on the label runs none. Both are children of Options
    // and land at 8, 48 and 32, 64 inside it. As with every label row, the size of Label8 is 0 x
    // 0, and setupUi calls adjustSize() after the row's font is set, so the label grows to fit its
    // final text and font. A check box instead keeps the width of its row, and its letters are set
    // closer when the caption needs more room.
    static constexpr const char* kMessages = "Switch StatusBar on/off";
    // Shared by both preview outlines, which almost coincide. Shape1 covers x 128 to 352 and y 8
    // to 176, Shape2 the same size one pixel further right and down, so only column 353 and row
    // 177 of Shape2 reach beyond Shape1. Both rows carry the same hint and the same press and
    // release handlers, so the preview answers alike wherever the mouse meets it. Only Shape1 has
    // a tab place, which gives the pair a single keyboard stop. Press positions are relative to
    // the shape that was hit, so the same screen point differs by one between the two.
    static constexpr const char* kPreview = "Press the button to see how it looks pressed";

    // clang-format off
    static const DesignerControl kControls[] = {
        // name          kind              container     left, top, width × height  caption               hint       look           tab keep                               event
        // The preview frame: Shape1 lies above Shape2. Shape1 is the last tab stop: with
        // the focus, Space held shows the pressed look.
        {"Shape2",       K::Shape,         "Form1",      {129,   9, 225, 169}, "",                   kPreview,  L::Highlight,  0, &keepIn<&Ui::Shape2>,          &W::buttonreleased, &W::buttonpress},
        {"Shape1",       K::Shape,         "Form1",      {128,   8, 225, 169}, "",                   kPreview,  L::GrayText,  37, &keepIn<&Ui::Shape1>,          &W::buttonreleased, &W::buttonpress},
        // Frames.
        {"ButtonFile",   K::Frame,         "Form1",      {  0,   0, 121, 113}, "Button-File",        nullptr,   L::Plain,      0, &keepIn<&Ui::buttonFileFrame>, nullptr},
        {"Options",      K::Frame,         "Form1",      {  0, 112, 121, 257}, "Options",            nullptr,   L::Plain,      0, &keepIn<&Ui::optionsFrame>,    nullptr},
        {"Properties",   K::Frame,         "Form1",      {128, 184, 225, 185}, "Properties",         nullptr,   L::Plain,      0, &keepIn<&Ui::Properties>,      nullptr},
        {"ButtonOrText", K::Frame,         "Properties", {168, 200, 177, 121}, "",                   "Use the Radio Buttons to switch edit-mode",
                                                                                                                L::Plain,      0, &keepIn<&Ui::ButtonOrText>,    nullptr},
        {"Textadjust",   K::Frame,         "Form1",      {360,   0, 121, 289}, "Button-Text",        nullptr,   L::Plain,      0, &keepIn<&Ui::Textadjust>,      nullptr},
        {"GroupBox1",    K::Frame,         "Textadjust", {368,  88, 105,  73}, "Style",              nullptr,   L::Plain,      0, &keepIn<&Ui::GroupBox1>,       nullptr},
        {"GroupBox2",    K::Frame,         "Form1",      {360, 288, 121,  81}, "",                   nullptr,   L::Plain,      0, &keepIn<&Ui::GroupBox2>,       nullptr},
        // "Button-File" frame; the buttons belong to the window and lie above the frames.
        // Every push button has a mnemonic (Alt and the underlined letter).
        {"Load",         K::PushButton,    "Form1",      {  8,  16, 105,  25}, "&Open",              nullptr,   L::Plain,      1, &keepIn<&Ui::Load>,            &W::LoadClick},
        {"Save",         K::PushButton,    "Form1",      {  8,  48, 105,  25}, "&Save",              nullptr,   L::Plain,      2, &keepIn<&Ui::Save>,            &W::SaveClick},
        {"Export",       K::PushButton,    "Form1",      {  8,  80, 105,  25}, "&Export",            nullptr,   L::Plain,      3, &keepIn<&Ui::Export>,          &W::ExportClick},
        // "Options" frame. The labels under the check boxes continue their captions.
        {"pressedbutton",K::CheckBox,      "Form1",      {  8, 128,  97,  17}, "export pressed",     kPressed,  L::Plain,     22, &keepIn<&Ui::pressedbutton>,   &W::pressedbuttonClick},
        {"button2",      K::Label,         "Options",    { 32, 144,   0,   0}, "button too ",        kPressed,  L::Plain,      0, &keepIn<&Ui::button2>,         nullptr},
        {"messages",     K::CheckBox,      "Options",    {  8, 160,  97,  17}, "show StatusBar-",    kMessages, L::Plain,     23, &keepIn<&Ui::messages>,        &W::messagesClick},
        {"Label8",       K::Label,         "Options",    { 32, 176,   0,   0}, "messages",           kMessages, L::Plain,      0, &keepIn<&Ui::Label8>,          nullptr},
        {"Label5",       K::Label,         "Options",    {  8, 200,   0,   0}, "JPeG Export:",       nullptr,   L::Underlined, 0, &keepIn<&Ui::Label5>,          nullptr},
        {"CheckBox1",    K::CheckBox,      "Options",    {  8, 224,  97,  17}, "use Progressive",    nullptr,   L::Plain,     24, &keepIn<&Ui::CheckBox1>,       &W::CheckBox1Click},
        {"Label6",       K::Label,         "Options",    { 32, 240,   0,   0}, "Encoding",           nullptr,   L::Plain,      0, &keepIn<&Ui::Label6>,          nullptr},
        {"Label7",       K::Label,         "Options",    {  8, 264,   0,   0}, "Compression Level ", nullptr,   L::Plain,      0, &keepIn<&Ui::Label7>,          nullptr},
        {"TrackBar1",    K::TrackBar,      "Options",    {  8, 280, 105,  33}, "",                   "minimum Compression means maximum picture quality",
                                                                                                                L::Plain,     25, &keepIn<&Ui::TrackBar1>,       &W::TrackBar1Change},
        {"Label9",       K::Label,         "Options",    { 16, 312,   0,   0}, "0%",                 nullptr,   L::Plain,      0, &keepIn<&Ui::Label9>,          nullptr},
        {"Label10",      K::Label,         "Options",    { 88, 312,   0,   0}, "100%",               nullptr,   L::Plain,      0, &keepIn<&Ui::Label10>,         nullptr},
        {"saveoptions",  K::PushButton,    "Form1",      {  8, 336, 105,  25}, "Save O&ptions",      nullptr,   L::Plain,     26, &keepIn<&Ui::saveoptions>,     &W::saveoptionsClick},
        // "Properties" frame: the mode switch, then the slider rows (label, slider,
        // read-out). The read-outs are 19 high at 16 apart, so each lower one covers the
        // bottom rows of the one above.
        {"Button",       K::RadioButton,   "Properties", {184, 208,  57,  17}, "Button",             nullptr,   L::ModeSwitch,20, &keepIn<&Ui::Button>,          &W::ButtonClick},
        {"btntxt",       K::RadioButton,   "Properties", {256, 208,  49,  17}, "Text",               nullptr,   L::ModeSwitch,21, &keepIn<&Ui::btntxt>,          &W::btntxtClick},
        {"Width",        K::Label,         "Properties", {136, 232,   0,   0}, "Width",              nullptr,   L::Plain,      0, nullptr,                       nullptr},
        {"ScrollBar1",   K::Slider,        "Properties", {176, 232, 129,  13}, "",                   nullptr,   L::Plain,      6, &keepIn<&Ui::ScrollBar1>,      &W::ScrollBar1Change},
        {"Height",       K::Label,         "Properties", {136, 248,   0,   0}, "Height",             nullptr,   L::Plain,      0, nullptr,                       nullptr},
        {"ScrollBar2",   K::Slider,        "Properties", {176, 248, 129,  13}, "",                   nullptr,   L::Plain,      7, &keepIn<&Ui::ScrollBar2>,      &W::ScrollBar2Change},
        {"Red",          K::Label,         "Properties", {136, 264,   0,   0}, "Red",                nullptr,   L::Plain,      0, nullptr,                       nullptr},
        {"ScrollBar4",   K::Slider,        "Properties", {176, 264, 129,  13}, "",                   nullptr,   L::Plain,      9, &keepIn<&Ui::ScrollBar4>,      &W::ScrollBar4Change},
        {"Green",        K::Label,         "Properties", {136, 280,   0,   0}, "Green",              nullptr,   L::Plain,      0, nullptr,                       nullptr},
        {"ScrollBar5",   K::Slider,        "Properties", {176, 280, 129,  13}, "",                   nullptr,   L::Plain,     10, &keepIn<&Ui::ScrollBar5>,      &W::ScrollBar5Change},
        {"Blue",         K::Label,         "Properties", {136, 296,   0,   0}, "Blue",               nullptr,   L::Plain,      0, nullptr,                       nullptr},
        {"ScrollBar6",   K::Slider,        "Properties", {176, 296, 129,  13}, "",                   nullptr,   L::Plain,     11, &keepIn<&Ui::ScrollBar6>,      &W::ScrollBar6Change},
        {"Depth",        K::Label,         "Properties", {136, 328,   0,   0}, "Depth",              nullptr,   L::Plain,      0, nullptr,                       nullptr},
        {"ScrollBar3",   K::Slider,        "Properties", {176, 328, 137,  13}, "",                   nullptr,   L::Plain,      8, &keepIn<&Ui::ScrollBar3>,      &W::ScrollBar3Change},
        {"Light",        K::Label,         "Properties", {136, 344,   0,   0}, "Light",              nullptr,   L::Plain,      0, nullptr,                       nullptr},
        {"ScrollBar7",   K::Slider,        "Properties", {176, 344, 137,  13}, "",                   nullptr,   L::Plain,     12, &keepIn<&Ui::ScrollBar7>,      &W::ScrollBar7Change},
        {"Edit1",        K::Readout,       "Properties", {312, 232,  33,  19}, "",                   nullptr,   L::Plain,     13, &keepIn<&Ui::Edit1>,           nullptr},
        {"Edit2",        K::Readout,       "Properties", {312, 248,  33,  19}, "",                   nullptr,   L::Plain,     14, &keepIn<&Ui::Edit2>,           nullptr},
        {"Edit4",        K::Readout,       "Properties", {312, 264,  33,  19}, "",                   nullptr,   L::Plain,     16, &keepIn<&Ui::Edit4>,           nullptr},
        {"Edit5",        K::Readout,       "Properties", {312, 280,  33,  19}, "",                   nullptr,   L::Plain,     17, &keepIn<&Ui::Edit5>,           nullptr},
        {"Edit6",        K::Readout,       "Properties", {312, 296,  33,  19}, "",                   nullptr,   L::Plain,     18, &keepIn<&Ui::Edit6>,           nullptr},
        {"Edit3",        K::Readout,       "Properties", {320, 328,  33,  19}, "",                   nullptr,   L::Plain,     15, &keepIn<&Ui::Edit3>,           nullptr},
        {"Edit7",        K::Readout,       "Properties", {320, 344,  33,  19}, "",                   nullptr,   L::Plain,     19, &keepIn<&Ui::Edit7>,           nullptr},
        // "Button-Text" frame; the style check boxes belong to it, not to "Style".
        {"textbutton",   K::CheckBox,      "Textadjust", {368,  16,  97,  17}, "Button with Text",   nullptr,   L::Underlined,36, &keepIn<&Ui::textbutton>,      &W::textbuttonClick},
        {"Edit8",        K::TextBox,       "Textadjust", {368,  40, 105,  21}, "",                   nullptr,   L::Plain,     28, &keepIn<&Ui::Edit8>,           &W::textenter},
        {"CheckBox2",    K::CheckBox,      "Textadjust", {384, 104,  73,  17}, "Underline",          nullptr,   L::Plain,     33, &keepIn<&Ui::CheckBox2>,       &W::CheckBox2Click},
        {"CheckBox4",    K::CheckBox,      "Textadjust", {384, 120,  49,  17}, "Bold",               nullptr,   L::Plain,     35, &keepIn<&Ui::CheckBox4>,       &W::CheckBox4Click},
        {"CheckBox3",    K::CheckBox,      "Textadjust", {384, 136,  49,  17}, "Italic",             nullptr,   L::Plain,     34, &keepIn<&Ui::CheckBox3>,       &W::CheckBox3Click},
        {"Label1",       K::Label,         "Textadjust", {368, 168,   0,   0}, "Horizontal",         nullptr,   L::Plain,      0, &keepIn<&Ui::Label1>,          nullptr},
        {"Label3",       K::Label,         "Textadjust", {368, 184,   0,   0}, "Position",           nullptr,   L::Plain,      0, &keepIn<&Ui::Label3>,          nullptr},
        {"Edit9",        K::Readout,       "Textadjust", {440, 176,  33,  19}, "",                   nullptr,   L::Plain,     30, &keepIn<&Ui::Edit9>,           nullptr},
        {"ScrollBar8",   K::Slider,        "Textadjust", {368, 200, 105,  14}, "",                   nullptr,   L::Plain,     29, &keepIn<&Ui::ScrollBar8>,      &W::ScrollBar8Change},
        {"Label2",       K::Label,         "Textadjust", {392, 232,   0,   0}, "Vertical",           nullptr,   L::Plain,      0, &keepIn<&Ui::Label2>,          nullptr},
        {"Label4",       K::Label,         "Textadjust", {392, 248,   0,   0}, "Position",           nullptr,   L::Plain,      0, &keepIn<&Ui::Label4>,          nullptr},
        {"ScrollBar9",   K::VerticalSlider,"Textadjust", {440, 224,  14,  57}, "",                   nullptr,   L::Plain,     31, &keepIn<&Ui::ScrollBar9>,      &W::ScrollBar9Change},
        {"Edit10",       K::Readout,       "Textadjust", {392, 264,  33,  19}, "",                   nullptr,   L::Plain,     32, &keepIn<&Ui::Edit10>,          nullptr},
        {"Font",         K::PushButton,    "Form1",      {368,  64, 105,  25}, "Select &Font",       nullptr,   L::Plain,     27, &keepIn<&Ui::Font>,            &W::fontselect},
        // Bottom right and bottom edge.
        {"About",        K::PushButton,    "Form1",      {368, 304, 105,  25}, "&About",             nullptr,   L::Plain,      4, &keepIn<&Ui::About>,           &W::AboutClick},
        {"Exit",         K::PushButton,    "Form1",      {368, 336, 105,  25}, "E&xit",              nullptr,   L::Plain,      5, &keepIn<&Ui::Exit>,            &W::ExitClick},
        {"StatusBar1",   K::StatusBar,     "Form1",      {  0, 370, 481,  17}, "",                   nullptr,   L::Plain,      0, &keepIn<&Ui::StatusBar1>,      nullptr},
    };
    // clang-format on
    return kControls;
}

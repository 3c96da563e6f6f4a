#include "app/designerui.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <limits>

#include "app/hintcontroller.h"
#include "app/scrollbar.h"
#include "app/shapewidget.h"
#include "app/smallthumbstyle.h"
#include "app/statusbar.h"
#include "app/trackbar.h"

namespace {

/// The window's fonts are asked for by their names. Where those are not installed, the
/// faces tried next are the narrow sans-serif ones whose widths come closest, so the
/// captions fit their controls; fontconfig resolves each name to an installed file and
/// falls back to its default face when none of them exists.
void addFontSubstitutes() {
    static const bool added = [] {
        const QStringList substitutes{QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                      QStringLiteral("Arial"), QStringLiteral("Helvetica"),
                                      QStringLiteral("DejaVu Sans Condensed")};
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), substitutes);
        QFont::insertSubstitutions(QStringLiteral("Small Fonts"), substitutes);
        return true;
    }();
    (void)added;
}

QFont windowFont(int pixelHeight) {
    addFontSubstitutes();
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(pixelHeight);
    return f;
}

QFont readoutFont() {
    addFontSubstitutes();
    QFont f(QStringLiteral("Small Fonts"));
    f.setPixelSize(9);
    return f;
}

/// A check box whose caption is wider than the box gets its letters set closer until the
/// whole caption shows ("use Progressive" and "show StatusBar-" in this style's font);
/// the box keeps its place and size. A caption that fits keeps its font.
void fitCaption(QCheckBox* box) {
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    const int room =
        box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).width();
    QFont f = box->font();
    for (qreal spacing = -0.1;
         QFontMetrics(f).horizontalAdvance(box->text()) > room && spacing >= -2.0; spacing -= 0.1) {
        f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    }
    if (f != box->font()) {
        box->setFont(f);
    }
}

} // namespace

QColor DesignerUi::buttonFace() {
    return QApplication::palette().color(QPalette::Button);
}

QColor DesignerUi::scrollBarColour() {
    // A scroll bar's track is drawn between the button face and its highlight, which is
    // the palette's Midlight.
    return QApplication::palette().color(QPalette::Midlight);
}

void DesignerUi::setupUi(QWidget* window) {
    window->setObjectName(QStringLiteral("Form1"));
    window->setWindowTitle(QStringLiteral("Tessaly 2.0"));
    // The caption only: no close, minimise or maximise button where the window manager
    // honours the request.
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    window->setFixedSize(kClientWidth, kClientHeight);
    window->setFont(windowFont(11));
    QPalette windowPalette = window->palette();
    windowPalette.setColor(QPalette::Window, buttonFace());
    window->setPalette(windowPalette);

    // Positions are client coordinates of the window; a control inside a frame is placed
    // relative to that frame.
    auto place = [window](QWidget* w, const char* name, int x, int y, int width, int height) {
        w->setObjectName(QString::fromLatin1(name));
        const QPoint origin = w->parentWidget()->mapTo(window, QPoint(0, 0));
        w->setGeometry(x - origin.x(), y - origin.y(), width, height);
    };
    auto label = [&](QWidget* container, const char* name, const QString& caption, int x, int y) {
        auto* l = new QLabel(caption, container);
        place(l, name, x, y, 0, 0);
        l->adjustSize();
        return l;
    };
    auto frame = [&](QWidget* container, const char* name, const QString& caption, int x, int y,
                     int w, int h) {
        auto* g = new QGroupBox(caption, container);
        place(g, name, x, y, w, h);
        return g;
    };
    auto pushButton = [&](const char* name, const QString& caption, int x, int y, int w, int h) {
        auto* b = new QPushButton(caption, window);
        place(b, name, x, y, w, h);
        // Enter and Space act on the focused button; there is no default button.
        b->setAutoDefault(true);
        return b;
    };
    auto checkBox = [&](QWidget* container, const char* name, const QString& caption, int x, int y,
                        int w, int h) {
        auto* c = new QCheckBox(caption, container);
        place(c, name, x, y, w, h);
        fitCaption(c);
        return c;
    };
    auto slider = [&](QWidget* container, const char* name, Qt::Orientation o, int x, int y, int w,
                      int h) {
        auto* s = new ScrollBar(o, container);
        place(s, name, x, y, w, h);
        return s;
    };
    const QFont readouts = readoutFont();
    QPalette readoutPalette = window->palette();
    readoutPalette.setColor(QPalette::Base, scrollBarColour());
    auto readout = [&](QWidget* container, const char* name, int x, int y, int w, int h) {
        auto* e = new QLineEdit(container);
        place(e, name, x, y, w, h);
        e->setReadOnly(true);
        e->setFont(readouts);
        e->setPalette(readoutPalette);
        e->setTextMargins(0, 0, 0, 0);
        return e;
    };

    // The preview frame: Shape2 first, so Shape1 lies above it.
    Shape2 = new ShapeWidget(window->palette().color(QPalette::Light), window);
    place(Shape2, "Shape2", 129, 9, 225, 169);
    Shape1 =
        new ShapeWidget(window->palette().color(QPalette::Disabled, QPalette::WindowText), window);
    place(Shape1, "Shape1", 128, 8, 225, 169);
    for (ShapeWidget* s : {Shape1, Shape2}) {
        HintController::setHint(s, QStringLiteral("Press the button to see how it looks pressed"));
    }

    // Frames.
    buttonFileFrame = frame(window, "ButtonFile", QStringLiteral("Button-File"), 0, 0, 121, 113);
    optionsFrame = frame(window, "Options", QStringLiteral("Options"), 0, 112, 121, 257);
    Properties = frame(window, "Properties", QStringLiteral("Properties"), 128, 184, 225, 185);
    ButtonOrText = frame(Properties, "ButtonOrText", QString(), 168, 200, 177, 121);
    HintController::setHint(ButtonOrText,
                            QStringLiteral("Use the Radio Buttons to switch edit-mode"));
    Textadjust = frame(window, "Textadjust", QStringLiteral("Button-Text"), 360, 0, 121, 289);
    GroupBox1 = frame(Textadjust, "GroupBox1", QStringLiteral("Style"), 368, 88, 105, 73);
    GroupBox2 = frame(window, "GroupBox2", QString(), 360, 288, 121, 81);

    // "Options" frame contents (the two push-button-like controls belong to the window).
    const QString pressedHint = QStringLiteral("Exorts two pictures when selected");
    pressedbutton =
        checkBox(window, "pressedbutton", QStringLiteral("export pressed"), 8, 128, 97, 17);
    HintController::setHint(pressedbutton, pressedHint);
    button2 = label(optionsFrame, "button2", QStringLiteral("button too "), 32, 144);
    HintController::setHint(button2, pressedHint);
    const QString messagesHint = QStringLiteral("Switch StatusBar on/off");
    messages =
        checkBox(optionsFrame, "messages", QStringLiteral("show StatusBar-"), 8, 160, 97, 17);
    HintController::setHint(messages, messagesHint);
    Label8 = label(optionsFrame, "Label8", QStringLiteral("messages"), 32, 176);
    HintController::setHint(Label8, messagesHint);
    Label5 = label(optionsFrame, "Label5", QStringLiteral("JPeG Export:"), 8, 200);
    QFont underlined = window->font();
    underlined.setUnderline(true);
    Label5->setFont(underlined);
    Label5->adjustSize();
    CheckBox1 =
        checkBox(optionsFrame, "CheckBox1", QStringLiteral("use Progressive"), 8, 224, 97, 17);
    Label6 = label(optionsFrame, "Label6", QStringLiteral("Encoding"), 32, 240);
    Label7 = label(optionsFrame, "Label7", QStringLiteral("Compression Level "), 8, 264);
    TrackBar1 = new TrackBar(optionsFrame);
    place(TrackBar1, "TrackBar1", 8, 280, 105, 33);
    HintController::setHint(TrackBar1,
                            QStringLiteral("minimum Compression means maximum picture quality"));
    Label9 = label(optionsFrame, "Label9", QStringLiteral("0%"), 16, 312);
    Label10 = label(optionsFrame, "Label10", QStringLiteral("100%"), 88, 312);

    // "Properties" frame: mode switch and slider rows.
    QFont modeFont = windowFont(13);
    modeFont.setUnderline(true);
    Button = new QRadioButton(QStringLiteral("Button"), Properties);
    place(Button, "Button", 184, 208, 57, 17);
    Button->setFont(modeFont);
    btntxt = new QRadioButton(QStringLiteral("Text"), Properties);
    place(btntxt, "btntxt", 256, 208, 49, 17);
    btntxt->setFont(modeFont);

    struct Row {
        const char* labelName;
        const char* sliderName;
        const char* editName;
        int y;
        int sliderWidth;
        int editX;
        ScrollBar** slider;
        QLineEdit** edit;
    };
    const Row rows[] = {
        {"Width", "ScrollBar1", "Edit1", 232, 129, 312, &ScrollBar1, &Edit1},
        {"Height", "ScrollBar2", "Edit2", 248, 129, 312, &ScrollBar2, &Edit2},
        {"Red", "ScrollBar4", "Edit4", 264, 129, 312, &ScrollBar4, &Edit4},
        {"Green", "ScrollBar5", "Edit5", 280, 129, 312, &ScrollBar5, &Edit5},
        {"Blue", "ScrollBar6", "Edit6", 296, 129, 312, &ScrollBar6, &Edit6},
        {"Depth", "ScrollBar3", "Edit3", 328, 137, 320, &ScrollBar3, &Edit3},
        {"Light", "ScrollBar7", "Edit7", 344, 137, 320, &ScrollBar7, &Edit7},
    };
    for (const Row& row : rows) {
        label(Properties, row.labelName, QString::fromLatin1(row.labelName), 136, row.y);
        *row.slider =
            slider(Properties, row.sliderName, Qt::Horizontal, 176, row.y, row.sliderWidth, 13);
    }
    // The read-outs are 19 high at 16 apart: each lower one covers the bottom rows of the
    // one above, so they are created top to bottom.
    for (const Row& row : rows) {
        // Read-outs size themselves to their font; 19 pixels high with "Small Fonts".
        *row.edit = readout(Properties, row.editName, row.editX, row.y, 33, 19);
    }

    // "Button-Text" frame.
    textbutton =
        checkBox(Textadjust, "textbutton", QStringLiteral("Button with Text"), 368, 16, 97, 17);
    textbutton->setFont(underlined);
    Edit8 = new QLineEdit(Textadjust);
    place(Edit8, "Edit8", 368, 40, 105, 21);
    Edit8->setMaxLength(std::numeric_limits<int>::max());
    CheckBox2 = checkBox(Textadjust, "CheckBox2", QStringLiteral("Underline"), 384, 104, 73, 17);
    CheckBox4 = checkBox(Textadjust, "CheckBox4", QStringLiteral("Bold"), 384, 120, 49, 17);
    CheckBox3 = checkBox(Textadjust, "CheckBox3", QStringLiteral("Italic"), 384, 136, 49, 17);
    Label1 = label(Textadjust, "Label1", QStringLiteral("Horizontal"), 368, 168);
    Label3 = label(Textadjust, "Label3", QStringLiteral("Position"), 368, 184);
    Edit9 = readout(Textadjust, "Edit9", 440, 176, 33, 19);
    ScrollBar8 = slider(Textadjust, "ScrollBar8", Qt::Horizontal, 368, 200, 105, 14);
    Label2 = label(Textadjust, "Label2", QStringLiteral("Vertical"), 392, 232);
    Label4 = label(Textadjust, "Label4", QStringLiteral("Position"), 392, 248);
    ScrollBar9 = slider(Textadjust, "ScrollBar9", Qt::Vertical, 440, 224, 14, 57);
    // A thumb short enough to move in the 57-pixel slider; the style is the window's
    // child, so it outlives the slider.
    auto* thumbStyle = new SmallThumbStyle;
    thumbStyle->setParent(window);
    ScrollBar9->setStyle(thumbStyle);
    Edit10 = readout(Textadjust, "Edit10", 392, 264, 33, 19);

    // Controls of the window itself, above the frames.
    Load = pushButton("Load", QStringLiteral("Open"), 8, 16, 105, 25);
    Save = pushButton("Save", QStringLiteral("Save"), 8, 48, 105, 25);
    Export = pushButton("Export", QStringLiteral("Export"), 8, 80, 105, 25);
    pressedbutton->raise();
    saveoptions = pushButton("saveoptions", QStringLiteral("Save Options"), 8, 336, 105, 25);
    Font = pushButton("Font", QStringLiteral("Select Font"), 368, 64, 105, 25);
    About = pushButton("About", QStringLiteral("About"), 368, 304, 105, 25);
    Exit = pushButton("Exit", QStringLiteral("Exit"), 368, 336, 105, 25);

    StatusBar1 = new StatusBar(window);
    place(StatusBar1, "StatusBar1", 0, 370, 481, 17);

    setupTabOrder(window);
}

void DesignerUi::setupTabOrder(QWidget* window) {
    QWidget* order[] = {
        Load,       Save,        Export,     About,         Exit,       ScrollBar1,
        ScrollBar2, ScrollBar3,  ScrollBar4, ScrollBar5,    ScrollBar6, ScrollBar7,
        Edit1,      Edit2,       Edit3,      Edit4,         Edit5,      Edit6,
        Edit7,      Button,      btntxt,     pressedbutton, messages,   CheckBox1,
        TrackBar1,  saveoptions, Font,       Edit8,         ScrollBar8, Edit9,
        ScrollBar9, Edit10,      CheckBox2,  CheckBox3,     CheckBox4,  textbutton,
    };
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        QWidget::setTabOrder(order[i], order[i + 1]);
    }
    // Labels, frames and the status bar never take the focus.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (qobject_cast<QLabel*>(w) != nullptr || qobject_cast<QGroupBox*>(w) != nullptr ||
            w == StatusBar1 || qobject_cast<ShapeWidget*>(w) != nullptr) {
            w->setFocusPolicy(Qt::NoFocus);
        }
    }
}

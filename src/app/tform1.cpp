/*
 * Runs the button designer's main window: its controls edit st_.design, and a software renderer
 * turns that design into pixels. A handler stores the new value, redraws into surface_ and flushes
 * the changed area, which paintEvent then copies to the screen through image_. The size and colour
 * sliders serve both the button and its caption, and the checked mode button decides which of the
 * two they edit. While the program itself moves sliders, st_.updating keeps their handlers from
 * writing to the design. Controls must be built first, then connected, and only then filled by
 * FormCreate, which relies on the connected handlers.
 */
#include "app/tform1.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QRadioButton>

#include <limits>

#include "app/dialogseam.h"
#include "app/errorbox.h"
#include "app/hintcontroller.h"
#include "app/infowindows.h"
#include "app/qtdialogs.h"
#include "app/tscrollbar.h"
#include "app/tshape.h"
#include "app/tstatusbar.h"
#include "app/ttrackbar.h"
#include "core/buttonexporter.h"
#include "core/buttonfile.h"
#include "core/cp1252.h"
#include "core/error.h"
#include "core/exactmath.h"
#include "core/fonttextrenderer.h"
#include "core/optionsfile.h"

using tessaly::ButtonDesign;

namespace {

tessaly::Rgb toRgb(const QColor& c) {
    return tessaly::Rgb{static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
                        static_cast<uint8_t>(c.blue())};
}

QColor buttonFaceColour() {
    return QApplication::palette().color(QPalette::Button);
}

/// The window's fonts are asked for by their names. Where those are not installed, the
/// faces tried next are the narrow sans-serif ones whose widths come closest, so the
/// captions fit their controls; fontconfig resolves each name to an installed file and
/// falls back to its default face when none of them exists.
void addFontSubstitutes() {
    // The initialiser of a static local runs once, on the first call, so windowFont and
    // readoutFont can both call this without registering the substitutes again.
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

// The size is set in pixels rather than points because the controls sit at fixed pixel positions;
// a point size would grow with the screen's resolution and push captions out of their places.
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

// Design strings are held as cp1252 bytes while the controls hold Unicode. Text passes through
// this function on its way to a control and through toDesignText on its way back.
QString fromDesignText(const std::string& bytes) {
    return QString::fromStdString(tessaly::cp1252ToUtf8(bytes));
}

std::string toDesignText(const QString& text) {
    return tessaly::utf8ToCp1252(text.toStdString());
}

} // namespace

// image_ uses the surface's own memory: this QImage constructor copies no pixels, so the buffer
// must stay in place for as long as the image is used. The stride is multiplied by four because
// RGB32 takes four bytes a pixel. A null text or dialogs argument makes the window create and own
// a default; an object passed in is used but not owned, so it must outlive the window.
TForm1::TForm1(DialogSeam* dialogs, tessaly::TextRenderer* text, QWidget* parent)
    : QWidget(parent), surface_(tessaly::Surface::kClientArea, toRgb(buttonFaceColour())),
      image_(reinterpret_cast<const uchar*>(surface_.data()), surface_.bounds().width(),
             surface_.bounds().height(), surface_.stride() * 4, QImage::Format_RGB32),
      ownText_(text == nullptr ? std::make_unique<tessaly::FontTextRenderer>() : nullptr),
      text_(text == nullptr ? ownText_.get() : text),
      renderer_(st_.design, st_.render, surface_, *text_),
      ownDialogs_(dialogs == nullptr ? std::make_unique<QtDialogs>() : nullptr),
      dialogs_(dialogs == nullptr ? ownDialogs_.get() : dialogs) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tessaly 2.0"));
    // The caption only: no close, minimise or maximise button where the window manager
    // honours the request.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The layout consists of absolute positions and the surface has a fixed extent, so the window
    // must not be resized.
    setFixedSize(kClientWidth, kClientHeight);
    // Set before buildControls because child controls inherit this font and the labels take their
    // size from it.
    setFont(windowFont(11));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, buttonFaceColour());
    setPalette(pal);
    // The surface covers the whole client area, so a paint fills everything it is asked to.
    setAttribute(Qt::WA_OpaquePaintEvent);

    OpenDialog1.kind = FileDialogState::Kind::Open;
    OpenDialog1.title = QStringLiteral("Open Tessaly2 file");
    OpenDialog1.filter = QStringLiteral("Tessaly2 file|*.tl2");
    OpenDialog1.defaultExt = QStringLiteral("tl2");
    SaveDialog1.kind = FileDialogState::Kind::Save;
    SaveDialog1.title = QStringLiteral("Save Tessaly2 file");
    SaveDialog1.filter = OpenDialog1.filter;
    SaveDialog1.defaultExt = OpenDialog1.defaultExt;
    ExportDialog.kind = FileDialogState::Kind::Save;
    ExportDialog.title = QStringLiteral("Export Button");
    ExportDialog.filter = QStringLiteral("JPG Picture|*.jpg|Windows Bitmap|*.bmp");
    // Counted from 1: ExportClick subtracts one to find the picture format, so the filter entries
    // above must stand in the same order as the exporter's format list.
    ExportDialog.filterIndex = 1;

    buildControls();
    setTabOrder();
    hints_ = new HintController(this);
    // Must follow buildControls, whose widgets it connects, and precede FormCreate, which checks
    // boxes and expects their handlers to run.
    connectHandlers();

    ErrorBox::run(nullptr, [this] { FormCreate(); });
}

TForm1::~TForm1() = default;

// The window does not take ownership of these. ensureInfoWindows creates a window of its own only
// for a pointer that is still null, so either one may be passed alone.
void TForm1::setInfoWindows(QDialog* about, QDialog* promo) {
    aboutwin_ = about;
    form2_ = promo;
}

// ---------------------------------------------------------------------------------------
// Layout

void TForm1::buildControls() {
    // Positions are client coordinates of the window; a control inside a frame is placed
    // relative to that frame.
    auto place = [this](QWidget* w, const char* name, int x, int y, int width, int height) {
        w->setObjectName(QString::fromLatin1(name));
        // Takes the container's own corner in window coordinates and subtracts it. ButtonOrText,
        // at (168, 200) in the window and inside Properties at (128, 184), is placed at (40, 16)
        // within that frame. The container must therefore have its final position before anything
        // is placed in it.
        const QPoint origin = w->parentWidget()->mapTo(this, QPoint(0, 0));
        w->setGeometry(x - origin.x(), y - origin.y(), width, height);
    };
    auto label = [&](QWidget* container, const char* name, const QString& caption, int x, int y) {
        auto* l = new QLabel(caption, container);
        place(l, name, x, y, 0, 0);
        // Replaces the zero size given above by what the caption needs in the current font. A font
        // set later needs another call, as Label5 shows.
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
        auto* b = new QPushButton(caption, this);
        place(b, name, x, y, w, h);
        // Enter and Space act on the focused button; there is no default button.
        b->setAutoDefault(true);
        return b;
    };
    auto checkBox = [&](QWidget* container, const char* name, const QString& caption, int x, int y,
                        int w, int h) {
        auto* c = new QCheckBox(caption, container);
        place(c, name, x, y, w, h);
        return c;
    };
    auto slider = [&](QWidget* container, const char* name, Qt::Orientation o, int x, int y, int w,
                      int h) {
        auto* s = new TScrollBar(o, container);
        place(s, name, x, y, w, h);
        return s;
    };
    const QFont readouts = readoutFont();
    QPalette readoutPalette = palette();
    readoutPalette.setColor(QPalette::Base, buttonFaceColour());
    // A read-out only displays: the handlers write its text, and the design takes its values from
    // the sliders instead. It still takes the focus, so it has a place in the tab order.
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
    Shape2 = new TShape(palette().color(QPalette::Light), this);
    place(Shape2, "Shape2", 129, 9, 225, 169);
    // Lies one pixel up and left of Shape2, so the two outlines in different colours together look
    // like an engraved line.
    Shape1 = new TShape(palette().color(QPalette::Disabled, QPalette::WindowText), this);
    place(Shape1, "Shape1", 128, 8, 225, 169);
    for (TShape* s : {Shape1, Shape2}) {
        HintController::setHint(s, QStringLiteral("Press the button to see how it looks pressed"));
    }

    // Frames.
    ButtonFile = frame(this, "ButtonFile", QStringLiteral("Button-File"), 0, 0, 121, 113);
    Options = frame(this, "Options", QStringLiteral("Options"), 0, 112, 121, 257);
    Properties = frame(this, "Properties", QStringLiteral("Properties"), 128, 184, 225, 185);
    ButtonOrText = frame(Properties, "ButtonOrText", QString(), 168, 200, 177, 121);
    HintController::setHint(ButtonOrText,
                            QStringLiteral("Use the Radio Buttons to switch edit-mode"));
    Textadjust = frame(this, "Textadjust", QStringLiteral("Button-Text"), 360, 0, 121, 289);
    GroupBox1 = frame(Textadjust, "GroupBox1", QStringLiteral("Style"), 368, 88, 105, 73);
    GroupBox2 = frame(this, "GroupBox2", QString(), 360, 288, 121, 81);

    // "Options" frame contents (the two push-button-like controls belong to the window).
    const QString pressedHint = QStringLiteral("Exorts two pictures when selected");
    pressedbutton =
        checkBox(this, "pressedbutton", QStringLiteral("export pressed"), 8, 128, 97, 17);
    HintController::setHint(pressedbutton, pressedHint);
    // Despite its name a plain label: it carries on the caption of pressedbutton on a second line
    // and shares its hint.
    button2 = label(Options, "button2", QStringLiteral("button too "), 32, 144);
    HintController::setHint(button2, pressedHint);
    const QString messagesHint = QStringLiteral("Switch StatusBar on/off");
    messages = checkBox(Options, "messages", QStringLiteral("show StatusBar-"), 8, 160, 97, 17);
    HintController::setHint(messages, messagesHint);
    Label8 = label(Options, "Label8", QStringLiteral("messages"), 32, 176);
    HintController::setHint(Label8, messagesHint);
    Label5 = label(Options, "Label5", QStringLiteral("JPeG Export:"), 8, 200);
    QFont underlined = font();
    underlined.setUnderline(true);
    Label5->setFont(underlined);
    Label5->adjustSize();
    CheckBox1 = checkBox(Options, "CheckBox1", QStringLiteral("use Progressive"), 8, 224, 97, 17);
    Label6 = label(Options, "Label6", QStringLiteral("Encoding"), 32, 240);
    Label7 = label(Options, "Label7", QStringLiteral("Compression Level "), 8, 264);
    TrackBar1 = new TTrackBar(Options);
    place(TrackBar1, "TrackBar1", 8, 280, 105, 33);
    HintController::setHint(TrackBar1,
                            QStringLiteral("minimum Compression means maximum picture quality"));
    Label9 = label(Options, "Label9", QStringLiteral("0%"), 16, 312);
    Label10 = label(Options, "Label10", QStringLiteral("100%"), 88, 312);

    // "Properties" frame: mode switch and slider rows.
    QFont modeFont = windowFont(13);
    modeFont.setUnderline(true);
    // Both mode buttons are children of Properties, not of ButtonOrText, which is only a frame
    // drawn behind them. Sharing one parent makes Qt treat them as exclusive, so checking one
    // unchecks the other; sizeChange and colourChange depend on that when they test the two in
    // turn.
    Button = new QRadioButton(QStringLiteral("Button"), Properties);
    place(Button, "Button", 184, 208, 57, 17);
    Button->setFont(modeFont);
    btntxt = new QRadioButton(QStringLiteral("Text"), Properties);
    place(btntxt, "btntxt", 256, 208, 49, 17);
    btntxt->setFont(modeFont);

    // One line of the slider table. The last two fields point at the window's member pointers, so
    // the loops below can store each widget they create. The label's object name doubles as its
    // caption. The numbers do not follow the rows: ScrollBar3 and Edit3 belong to Depth, the sixth
    // row.
    struct Row {
        const char* labelName;
        const char* sliderName;
        const char* editName;
        int y;
        int sliderWidth;
        int editX;
        TScrollBar** slider;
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
    // Lifts the limit of 32767 characters that a QLineEdit has by default.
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
    Edit10 = readout(Textadjust, "Edit10", 392, 264, 33, 19);

    // Controls of the window itself, above the frames.
    Load = pushButton("Load", QStringLiteral("Open"), 8, 16, 105, 25);
    Save = pushButton("Save", QStringLiteral("Save"), 8, 48, 105, 25);
    Export = pushButton("Export", QStringLiteral("Export"), 8, 80, 105, 25);
    // A sibling of the Options frame that occupies the same area, so it has to lie above the frame
    // to be seen and clicked.
    pressedbutton->raise();
    saveoptions = pushButton("saveoptions", QStringLiteral("Save Options"), 8, 336, 105, 25);
    Font = pushButton("Font", QStringLiteral("Select Font"), 368, 64, 105, 25);
    About = pushButton("About", QStringLiteral("About"), 368, 304, 105, 25);
    Exit = pushButton("Exit", QStringLiteral("Exit"), 368, 336, 105, 25);

    StatusBar1 = new TStatusBar(this);
    place(StatusBar1, "StatusBar1", 0, 370, 481, 17);
}

void TForm1::setTabOrder() {
    QWidget* order[] = {
        Load,       Save,        Export,     About,         Exit,       ScrollBar1,
        ScrollBar2, ScrollBar3,  ScrollBar4, ScrollBar5,    ScrollBar6, ScrollBar7,
        Edit1,      Edit2,       Edit3,      Edit4,         Edit5,      Edit6,
        Edit7,      Button,      btntxt,     pressedbutton, messages,   CheckBox1,
        TrackBar1,  saveoptions, Font,       Edit8,         ScrollBar8, Edit9,
        ScrollBar9, Edit10,      CheckBox2,  CheckBox3,     CheckBox4,  textbutton,
    };
    // Each call puts the second widget directly after the first, so the pairs must be linked from
    // front to back; the 36 entries make 35 links. Stopping at i + 1 keeps the last pair inside
    // the array.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        // The class name is needed here: this window's own setTabOrder, which takes no arguments,
        // hides the QWidget function.
        QWidget::setTabOrder(order[i], order[i + 1]);
    }
    // Labels, frames and the status bar never take the focus.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (qobject_cast<QLabel*>(w) != nullptr || qobject_cast<QGroupBox*>(w) != nullptr ||
            w == StatusBar1 || qobject_cast<TShape*>(w) != nullptr) {
            w->setFocusPolicy(Qt::NoFocus);
        }
    }
}

void TForm1::connectHandlers() {
    // Every handler runs through the error box's guard.
    auto guarded = [this](void (TForm1::*handler)()) {
        // The returned slot captures by value because it lives on in the connection after
        // connectHandlers has returned. The helpers below capture by reference, which is enough
        // since they are used only during this call.
        return [this, handler] { ErrorBox::run(this, [this, handler] { (this->*handler)(); }); };
    };
    // The toggled signal, unlike clicked, also comes when the program changes the box. FormCreate,
    // readOptionsFile, fontselect and refreshAfterOpen count on this; setting a box to the state
    // it already has runs nothing.
    auto onToggled = [&](QCheckBox* box, void (TForm1::*handler)()) {
        connect(box, &QCheckBox::toggled, this, guarded(handler));
    };
    auto onChecked = [&](QRadioButton* radio, void (TForm1::*handler)()) {
        // Switching modes toggles both radio buttons. Each adjusts its own focus policy, but only
        // the newly checked one runs its handler, so one switch loads the sliders once.
        connect(radio, &QRadioButton::toggled, this, [this, radio, handler](bool checked) {
            // Of the two mode buttons only the checked one is a tab stop.
            radio->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
            if (checked) {
                ErrorBox::run(this, [this, handler] { (this->*handler)(); });
            }
        });
    };
    // The signal does not tell a user's move from one the program makes. The slider handlers
    // therefore test st_.updating themselves before they touch the design.
    auto onChange = [&](TScrollBar* bar, void (TForm1::*handler)()) {
        connect(bar, &QScrollBar::valueChanged, this, guarded(handler));
    };
    auto onClick = [&](QPushButton* button, void (TForm1::*handler)()) {
        connect(button, &QPushButton::clicked, this, guarded(handler));
    };

    onChecked(Button, &TForm1::ButtonClick);
    onChecked(btntxt, &TForm1::btntxtClick);
    // Nothing is checked yet, so neither button starts as a tab stop. FormCreate checks Button,
    // and the slot above then makes it one.
    Button->setFocusPolicy(Qt::ClickFocus);
    btntxt->setFocusPolicy(Qt::ClickFocus);
    onChange(ScrollBar1, &TForm1::ScrollBar1Change);
    onChange(ScrollBar2, &TForm1::ScrollBar2Change);
    onChange(ScrollBar3, &TForm1::ScrollBar3Change);
    onChange(ScrollBar4, &TForm1::ScrollBar4Change);
    onChange(ScrollBar5, &TForm1::ScrollBar5Change);
    onChange(ScrollBar6, &TForm1::ScrollBar6Change);
    onChange(ScrollBar7, &TForm1::ScrollBar7Change);
    onChange(ScrollBar8, &TForm1::ScrollBar8Change);
    onChange(ScrollBar9, &TForm1::ScrollBar9Change);
    onToggled(textbutton, &TForm1::textbuttonClick);
    onToggled(CheckBox2, &TForm1::CheckBox2Click);
    onToggled(CheckBox3, &TForm1::CheckBox3Click);
    onToggled(CheckBox4, &TForm1::CheckBox4Click);
    onToggled(pressedbutton, &TForm1::pressedbuttonClick);
    onToggled(messages, &TForm1::messagesClick);
    onToggled(CheckBox1, &TForm1::CheckBox1Click);
    connect(TrackBar1, &TTrackBar::Change, this, guarded(&TForm1::TrackBar1Change));
    onClick(Load, &TForm1::LoadClick);
    onClick(Save, &TForm1::SaveClick);
    onClick(Export, &TForm1::ExportClick);
    onClick(saveoptions, &TForm1::saveoptionsClick);
    onClick(Font, &TForm1::fontselect);
    onClick(About, &TForm1::AboutClick);
    onClick(Exit, &TForm1::ExitClick);
    // Shape1 leaves a strip of Shape2 uncovered at the right and bottom edges, so both report to
    // the same handlers. The coordinates are relative to the shape that was hit.
    for (TShape* shape : {Shape1, Shape2}) {
        connect(shape, &TShape::mouseDown, this,
                [this](int x, int y) { ErrorBox::run(this, [this, x, y] { buttonpress(x, y); }); });
        connect(shape, &TShape::mouseUp, this, guarded(&TForm1::buttonreleased));
    }
    // The filter waits for key releases because the box already holds the typed character by then.
    // A filter sees an event before its control does, so at the press the text would still be the
    // old one. Text set by the program brings no key event and so does not run textenter.
    Edit8->installEventFilter(this);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit8 && event->type() == QEvent::KeyRelease) {
        // A held key repeats its presses but is released once.
        if (!static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
            ErrorBox::run(this, [this] { textenter(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------
// Start-up

void TForm1::FormCreate() {
    // Fills the controls from the design's initial values, applies the options file, switches the
    // caption on and draws the first button. The handlers run by setChecked do part of this work,
    // so the order of the steps matters.
    ButtonDesign& d = st_.design;
    Button->setChecked(true); // runs ButtonClick
    Font->setEnabled(true);
    // From here to the reset below the sliders are only being set to match the design. Without the
    // guard each move would be taken for an edit, with a redraw and a newly computed depth every
    // time.
    st_.updating = true;
    ScrollBar1->SetParams(d.buttonwidth, 10, 200);
    ScrollBar2->SetParams(d.buttonheight, 10, 150);
    ScrollBar3->SetParams(30, 1, 99);
    ScrollBar4->SetParams(d.red, 0, 255);
    ScrollBar5->SetParams(d.green, 0, 255);
    ScrollBar6->SetParams(d.blue, 0, 255);
    ScrollBar7->SetParams(d.light, 0, 99);
    ScrollBar8->SetParams(d.texthorz, -99, 99);
    ScrollBar9->SetParams(d.textvert, -99, 99);
    // ScrollBar3Change returned early under the guard, so the depth for the initial 30 percent has
    // to be computed here.
    d.depth = tessaly::depthFromPercent(d.buttonheight, ScrollBar3->Position());
    st_.updating = false;
    Edit1->setText(number(d.buttonwidth));
    Edit2->setText(number(d.buttonheight));
    Edit3->setText(percent(ScrollBar3->Position()));
    Edit4->setText(number(d.red));
    Edit5->setText(number(d.green));
    Edit6->setText(number(d.blue));
    Edit8->setText(fromDesignText(d.buttontext));
    Edit7->setText(percent(ScrollBar7->Position()));
    Edit9->setText(signedPercent(ScrollBar8->Position()));
    Edit10->setText(signedPercent(ScrollBar9->Position()));
    // Recorded at start-up because the working directory may change later; saveoptionsClick writes
    // into this folder.
    st_.startdir = QFile::encodeName(QDir::currentPath()).toStdString();

    // A failed read is reported before the window is shown; the steps after it still
    // run, so the window opens in its normal state (caption on, button rendered, export
    // ready) with the options read so far.
    ErrorBox::run(nullptr, [this] { readOptionsFile(); });

    // The box is still unchecked at this point, so the handler does run: it sets the caption to
    // "text" and enables the caption controls.
    textbutton->setChecked(true); // runs textbuttonClick
    Edit8->setText(fromDesignText(d.buttontext));
    drawbutton(0);
    // ExportClick uses exporter_ without testing it, so it has to exist before the user can reach
    // the Export button.
    exporter_ = std::make_unique<tessaly::ButtonExporter>(*text_, surface_.buttonFace());
}

void TForm1::readOptionsFile() {
    // The name is taken relative to the working directory, which is still startdir.
    const tessaly::OptionsFile::Content c =
        tessaly::OptionsFile::read(tessaly::OptionsFile::kFileName);
    // Checking a box runs its handler, which sets the same option.
    if (c.exportpressed) {
        pressedbutton->setChecked(true);
        st_.options.exportpressed = true;
    }
    // messagesClick writes "StatusBar activated", but textbuttonClick, which FormCreate runs
    // afterwards, clears it again, so the window opens with a blank status bar.
    if (c.showstatus) {
        messages->setChecked(true);
        st_.options.showstatus = true;
    }
    if (c.progressive) {
        CheckBox1->setChecked(true);
        st_.options.progressive = true;
    }
    // Moved from here, the track bar runs no handler: a level above 100 from a hand-made
    // file stays in compression while the bar shows 100.
    st_.options.compression = c.compression;
    TrackBar1->setValue(c.compression);
}

// ---------------------------------------------------------------------------------------
// Rendering and painting

void TForm1::flushSurface() {
    // Takes the area the renderer has changed and asks Qt to repaint just that. Surface and client
    // area share their coordinates, so the rectangle needs no conversion. update only schedules
    // the painting, so several draws within one handler can end in a single paintEvent.
    const tessaly::Rect r = surface_.takeDirty();
    if (!r.empty()) {
        update(QRect(r.left, r.top, r.width(), r.height()));
    }
}

// Every draw goes through a wrapper like this one, because the renderer changes only the surface
// and nothing appears on screen until the flush. Mode 1 is for a button whose size is unchanged,
// as in colourChange; the other callers here pass 0.
void TForm1::drawbutton(int mode) {
    renderer_.drawbutton(mode);
    flushSurface();
}

void TForm1::drawbuttonpressed() {
    renderer_.drawbuttonpressed();
    flushSurface();
}

void TForm1::redrawcaption() {
    renderer_.redrawcaption();
    flushSurface();
}

void TForm1::paintEvent(QPaintEvent* event) {
    // The surface already holds the picture; painting only shows it. At a device pixel
    // ratio other than 1 each pixel becomes a block of equal pixels, never a blend.
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRect r = event->rect();
    // The same rectangle serves as target and source, so each pixel lands at its own position and
    // only the exposed part is copied.
    p.drawImage(r, image_, r);
}

// ---------------------------------------------------------------------------------------
// Status bar

void TForm1::status(const QString& text) {
    // With the option off the message is dropped, not kept for later: switching the bar on
    // afterwards shows the activation text instead.
    if (st_.options.showstatus) {
        StatusBar1->setText(text);
    }
}

void TForm1::clearStatus() {
    status(QStringLiteral(" "));
}

QString TForm1::number(qint64 value) {
    return QString::number(value);
}

QString TForm1::percent(qint64 value) {
    return QString::number(value) + QLatin1Char('%');
}

// Zero gets no sign: 5 gives "+5%", 0 gives "0%" and -5 gives "-5%", the minus coming from the
// number itself.
QString TForm1::signedPercent(qint64 value) {
    return (value > 0 ? QStringLiteral("+") : QString()) + percent(value);
}

// ---------------------------------------------------------------------------------------
// Edit modes and sliders

void TForm1::ButtonClick() {
    // Hands the shared sliders back to the button: width, height and the three colours get the
    // button's values and ranges. Depth and light belong to the button in both modes, so their
    // sliders stay as they are and only their read-outs are written again.
    const ButtonDesign& d = st_.design;
    const bool wasUpdating = st_.updating;
    st_.updating = true;
    ScrollBar1->SetParams(d.buttonwidth, 10, 200);
    ScrollBar2->SetParams(d.buttonheight, 10, 150);
    ScrollBar4->SetParams(d.red, 0, 255);
    ScrollBar5->SetParams(d.green, 0, 255);
    ScrollBar6->SetParams(d.blue, 0, 255);
    Edit1->setText(number(d.buttonwidth));
    Edit2->setText(number(d.buttonheight));
    Edit3->setText(percent(ScrollBar3->Position()));
    Edit4->setText(number(d.red));
    Edit5->setText(number(d.green));
    Edit6->setText(number(d.blue));
    Edit7->setText(percent(ScrollBar7->Position()));
    // A switch made inside a block the program already guards leaves the guard set.
    if (!wasUpdating) {
        st_.updating = false;
    }
    status(QStringLiteral("Button adjustment selected"));
}

// Gives the shared sliders the caption's values. The ranges differ from the button's: the width
// runs from 2 to 100 instead of 10 to 200, the height from 2 to 250 instead of 10 to 150. The
// guard keeps this change of range from being stored as a new size.
void TForm1::btntxtClick() {
    const ButtonDesign& d = st_.design;
    st_.updating = true;
    ScrollBar1->SetParams(d.textwidth, 2, 100);
    ScrollBar2->SetParams(d.textheight, 2, 250);
    ScrollBar4->SetParams(d.textred, 0, 255);
    ScrollBar5->SetParams(d.textgreen, 0, 255);
    ScrollBar6->SetParams(d.textblue, 0, 255);
    st_.updating = false;
    Edit1->setText(number(d.textwidth));
    Edit2->setText(number(d.textheight));
    Edit4->setText(number(d.textred));
    Edit5->setText(number(d.textgreen));
    Edit6->setText(number(d.textblue));
    status(QStringLiteral("Text adjustment selected"));
}

// Common to the width and height sliders. The two member pointers name the design field to change
// in each mode, so a caller passes the button's and the caption's field for the same dimension.
void TForm1::sizeChange(TScrollBar* bar, QLineEdit* readout, uint32_t ButtonDesign::*buttonSize,
                        int32_t ButtonDesign::*textSize) {
    if (st_.updating) {
        return;
    }
    clearStatus();
    ButtonDesign& d = st_.design;
    if (Button->isChecked()) {
        // The cast loses nothing, as the slider starts at 10 in this mode. The size must be stored
        // before the depth is computed, because that computation reads both dimensions from the
        // design.
        d.*buttonSize = static_cast<uint32_t>(bar->Position());
        // The depth follows the new size and never exceeds half the (new) width.
        d.depth =
            tessaly::cappedDepthFromPercent(d.buttonwidth, d.buttonheight, ScrollBar3->Position());
        drawbutton(0);
        readout->setText(number(d.*buttonSize));
    }
    // A caption's size has no influence on the button's depth, so redrawing the caption is enough.
    if (btntxt->isChecked()) {
        d.*textSize = bar->Position();
        redrawcaption();
        readout->setText(number(d.*textSize));
    }
}

void TForm1::ScrollBar1Change() {
    sizeChange(ScrollBar1, Edit1, &ButtonDesign::buttonwidth, &ButtonDesign::textwidth);
}

void TForm1::ScrollBar2Change() {
    sizeChange(ScrollBar2, Edit2, &ButtonDesign::buttonheight, &ButtonDesign::textheight);
}

// The design stores the depth itself, while the percentage exists only as the slider's position.
// That is why sizeChange and ButtonClick read ScrollBar3 for it. The read-out shows the chosen
// percentage even where the cap has reduced the depth. The slider acts on the button in either
// mode.
void TForm1::ScrollBar3Change() {
    if (st_.updating) {
        return;
    }
    clearStatus();
    ButtonDesign& d = st_.design;
    d.depth =
        tessaly::cappedDepthFromPercent(d.buttonwidth, d.buttonheight, ScrollBar3->Position());
    drawbutton(0);
    Edit3->setText(percent(ScrollBar3->Position()));
}

// Common to the red, green and blue sliders, built like sizeChange. The button's channels are
// 32-bit integers and the caption's are single bytes, hence the two kinds of member pointer.
void TForm1::colourChange(TScrollBar* bar, QLineEdit* readout, int32_t ButtonDesign::*buttonChannel,
                          uint8_t ButtonDesign::*textChannel) {
    if (st_.updating) {
        return;
    }
    clearStatus();
    ButtonDesign& d = st_.design;
    if (Button->isChecked()) {
        d.*buttonChannel = bar->Position();
        drawbutton(1); // the size is unchanged: only the last button's surroundings are erased
        readout->setText(number(d.*buttonChannel));
    }
    if (btntxt->isChecked()) {
        // The slider runs from 0 to 255 in both modes, so each position fits into a byte.
        d.*textChannel = static_cast<uint8_t>(bar->Position());
        redrawcaption();
        readout->setText(number(d.*textChannel));
    }
}

void TForm1::ScrollBar4Change() {
    colourChange(ScrollBar4, Edit4, &ButtonDesign::red, &ButtonDesign::textred);
}

void TForm1::ScrollBar5Change() {
    colourChange(ScrollBar5, Edit5, &ButtonDesign::green, &ButtonDesign::textgreen);
}

void TForm1::ScrollBar6Change() {
    colourChange(ScrollBar6, Edit6, &ButtonDesign::blue, &ButtonDesign::textblue);
}

// Light applies to the button alone, so the mode is not tested and text mode leaves the slider
// working on the button.
void TForm1::ScrollBar7Change() {
    if (st_.updating) {
        return;
    }
    clearStatus();
    st_.design.light = ScrollBar7->Position();
    drawbutton(0);
    Edit7->setText(percent(ScrollBar7->Position()));
}

void TForm1::ScrollBar8Change() {
    // Clears the status bar even while the program moves the slider.
    clearStatus();
    if (st_.updating || !textbutton->isChecked()) {
        return;
    }
    // The value is a signed percentage from -99 to 99, stored unchanged; only the read-out adds
    // the plus sign.
    st_.design.texthorz = ScrollBar8->Position();
    redrawcaption();
    Edit9->setText(signedPercent(ScrollBar8->Position()));
}

void TForm1::ScrollBar9Change() {
    clearStatus();
    if (st_.updating || !textbutton->isChecked()) {
        return;
    }
    st_.design.textvert = ScrollBar9->Position();
    redrawcaption();
    Edit10->setText(signedPercent(ScrollBar9->Position()));
}

// ---------------------------------------------------------------------------------------
// Caption controls

void TForm1::textenter() {
    // Replaces the whole caption at each key release, even after keys that change no text. Edit8
    // itself is not written back, so the cursor and selection stay where the user left them.
    clearStatus();
    st_.design.buttontext = toDesignText(Edit8->text());
    redrawcaption();
}

// Only the face, the weight and the italic flag are taken from the dialog; the caption's size and
// colour stay with the sliders. Cancelling leaves the design untouched.
void TForm1::fontselect() {
    if (!dialogs_->execute(FontDialog1, this)) {
        return;
    }
    ButtonDesign& d = st_.design;
    // Cut after the conversion, because cp1252 has one byte for each character; cutting UTF-8
    // could split a character.
    d.fontname = toDesignText(FontDialog1.face).substr(0, tessaly::kMaxFaceName);
    // 400 is the normal weight, so 400 gives 0 and 700 gives 1. Every weight between normal and
    // bold, such as 500, counts as bold too.
    d.fontbold = FontDialog1.weight > 400 ? 1 : 0;
    d.fontitalic = FontDialog1.italic ? 1 : 0;
    // Needed although the box handlers redraw as well: they run only if a box changes, and a new
    // face alone changes neither. Where one does run, it stores the value already set here.
    redrawcaption();
    CheckBox4->setChecked(d.fontbold == 1);
    CheckBox3->setChecked(d.fontitalic == 1);
}

void TForm1::textbuttonClick() {
    clearStatus();
    ButtonDesign& d = st_.design;
    QWidget* captionControls[] = {ScrollBar8, ScrollBar9, Edit9,     Edit10,
                                  CheckBox2,  CheckBox3,  CheckBox4, Edit8};
    if (textbutton->isChecked()) {
        Font->setEnabled(true);
        btntxt->setEnabled(true);
        // Switching on always starts from this word, since switching off clears the caption. An
        // open can also arrive here through the callback in LoadClick, and this then writes into
        // the same design that is being read.
        d.buttontext = "text";
        for (QWidget* w : captionControls) {
            w->setEnabled(true);
        }
    }
    if (!textbutton->isChecked()) {
        // Text mode makes no sense without a caption, so its button is disabled and the window
        // returns to Button mode, which also gives the shared sliders back to the button.
        btntxt->setEnabled(false);
        Button->setChecked(true); // runs ButtonClick when Text mode was selected
        d.buttontext.clear();
        Font->setEnabled(false);
        for (QWidget* w : captionControls) {
            w->setEnabled(false);
        }
    }
    // Setting the box runs no textenter, so the design had to be changed separately above and the
    // box only follows it.
    Edit8->setText(fromDesignText(d.buttontext));
    redrawcaption();
}

// Stores the flag and redraws the caption. The message goes to the status bar's simple text, not
// to the text that status sets. The italic and bold handlers below work the same way.
void TForm1::CheckBox2Click() {
    st_.design.fontunderline = CheckBox2->isChecked() ? 1 : 0;
    if (st_.options.showstatus) {
        StatusBar1->setSimpleText(CheckBox2->isChecked() ? QStringLiteral("Underline selected")
                                                         : QStringLiteral("Underline deselected"));
    }
    redrawcaption();
}

void TForm1::CheckBox3Click() {
    st_.design.fontitalic = CheckBox3->isChecked() ? 1 : 0;
    if (st_.options.showstatus) {
        StatusBar1->setSimpleText(CheckBox3->isChecked() ? QStringLiteral("Italic selected")
                                                         : QStringLiteral("Italic deselected"));
    }
    redrawcaption();
}

void TForm1::CheckBox4Click() {
    st_.design.fontbold = CheckBox4->isChecked() ? 1 : 0;
    if (st_.options.showstatus) {
        StatusBar1->setSimpleText(CheckBox4->isChecked() ? QStringLiteral("Bold selected")
                                                         : QStringLiteral("Bold deselected"));
    }
    redrawcaption();
}

// ---------------------------------------------------------------------------------------
// Files

std::string TForm1::localPath(const QString& name) const {
    // The core takes paths as byte strings, so the name is converted to the encoding the system
    // uses for file names.
    return QFile::encodeName(name).toStdString();
}

// The reader fills the live design directly, so a failure halfway leaves new values mixed with old
// ones.
void TForm1::LoadClick() {
    if (!dialogs_->execute(OpenDialog1, this)) {
        return;
    }
    try {
        tessaly::ButtonFile::open(localPath(OpenDialog1.fileName), st_.design, [this](bool on) {
            textbutton->setChecked(on); // runs textbuttonClick when the state changes
        });
    } catch (const tessaly::Error&) {
        // The window is not refreshed, but the preview shows what was read so far.
        drawbutton(0);
        // Passes the error on to the guard around the slot, which handles it; refreshAfterOpen is
        // skipped.
        throw;
    }
    refreshAfterOpen();
}

void TForm1::refreshAfterOpen() {
    ButtonDesign& d = st_.design;
    // The reader refuses heights and depths for which no percentage exists, so this
    // holds for every design an open can produce; checked before anything changes.
    const std::optional<int32_t> pct = tessaly::percentFromDepth(d.depth, d.buttonheight);
    if (!pct) {
        drawbutton(0);
        throw tessaly::Error("Ungültige numerische Eingabe");
    }
    // The guard is set before the mode switch, so ButtonClick finds it set and leaves it on for
    // the slider calls that follow. In Button mode already, the switch runs nothing, which is why
    // the size and colour sliders are set again here.
    st_.updating = true;
    Button->setChecked(true); // runs ButtonClick when Text mode was selected
    // The range starts at 0 here, not at 1 as after start-up, so that an opened button without
    // depth can be shown.
    ScrollBar3->SetParams(*pct, 0, 99);
    ScrollBar1->SetParams(d.buttonwidth, 10, 200);
    ScrollBar2->SetParams(d.buttonheight, 10, 150);
    ScrollBar4->SetParams(d.red, 0, 255);
    ScrollBar5->SetParams(d.green, 0, 255);
    ScrollBar6->SetParams(d.blue, 0, 255);
    ScrollBar7->SetParams(d.light, 0, 99);
    ScrollBar8->SetParams(d.texthorz, -99, 99);
    ScrollBar9->SetParams(d.textvert, -99, 99);
    st_.updating = false;
    Edit1->setText(number(d.buttonwidth));
    Edit2->setText(number(d.buttonheight));
    // Written from the computed percentage rather than from the slider, whose range ends at 99.
    Edit3->setText(percent(*pct));
    Edit4->setText(number(d.red));
    Edit5->setText(number(d.green));
    Edit6->setText(number(d.blue));
    Edit7->setText(percent(ScrollBar7->Position()));
    Edit8->setText(fromDesignText(d.buttontext));
    Edit9->setText(signedPercent(ScrollBar8->Position()));
    Edit10->setText(signedPercent(ScrollBar9->Position()));
    // Draws the complete button before the boxes are set, because their handlers redraw only the
    // caption, and only for a box that changes.
    drawbutton(0);
    CheckBox4->setChecked(d.fontbold == 1);
    CheckBox3->setChecked(d.fontitalic == 1);
    CheckBox2->setChecked(d.fontunderline == 1);
    // Comes last because ScrollBar8Change and ScrollBar9Change clear the status bar even under the
    // guard, and ButtonClick writes a message of its own.
    status(QStringLiteral("Button loaded"));
}

void TForm1::SaveClick() {
    if (!dialogs_->execute(SaveDialog1, this)) {
        return;
    }
    // Whether the button has a caption is passed separately, since the design holds no flag for it
    // here. If saving throws, the message below is skipped, so it appears only after a successful
    // save.
    tessaly::ButtonFile::save(localPath(SaveDialog1.fileName), st_.design, textbutton->isChecked());
    status(QStringLiteral("Button saved"));
}

void TForm1::saveoptionsClick() {
    // Works on a copy, so the running options are not changed. The compression level comes from
    // there and not from the track bar: a level of 120 read at start-up is passed on as 120 until
    // the bar is moved.
    tessaly::Options written = st_.options;
    // The boxes are written, not the options; they always agree.
    written.exportpressed = pressedbutton->isChecked();
    written.showstatus = messages->isChecked();
    written.progressive = CheckBox1->isChecked();
    // Into the start folder, wherever the file dialogs have moved the working directory.
    tessaly::OptionsFile::write(tessaly::OptionsFile::path(st_.startdir), written);
    status(QStringLiteral("Options File saved"));
}

void TForm1::ExportClick() {
    if (!dialogs_->execute(ExportDialog, this)) {
        return;
    }
    tessaly::ButtonExporter::Hooks hooks;
    // The preview shows the pressed look while the pressed file is written, then the
    // normal button again.
    hooks.pressedDrawn = [this] { drawbuttonpressed(); };
    hooks.normalRedrawn = [this] {
        drawbutton(0);
        // A flag left set would make buttonpress ignore the next press on the preview.
        st_.render.pressedshown = false;
    };
    // Filter 1 selects format 0 and filter 2 format 1. With at(), an index outside the list raises
    // an exception, which the slot's guard receives, instead of reading past its end.
    const tessaly::ButtonExporter::Result result = exporter_->exportButton(
        st_.design, st_.options,
        tessaly::PictureFormats::dialogFormats().at(std::size_t(ExportDialog.filterIndex - 1)),
        localPath(ExportDialog.fileName), hooks);
    if (!result.statusText.empty()) {
        status(QString::fromStdString(result.statusText));
    }
}

// ---------------------------------------------------------------------------------------
// About, Exit

void TForm1::ensureInfoWindows() {
    // The promo window comes first because createAbout is given it as an argument. Both are
    // created on first use and then kept, so repeated calls change nothing.
    if (form2_ == nullptr) {
        ownPromo_.reset(InfoWindows::createPromo());
        form2_ = ownPromo_.get();
    }
    if (aboutwin_ == nullptr) {
        ownAbout_.reset(InfoWindows::createAbout(form2_));
        aboutwin_ = ownAbout_.get();
    }
}

void TForm1::AboutClick() {
    ensureInfoWindows();
    aboutwin_->exec();
}

// exec returns only when the promo window has been closed. QCoreApplication::exit then ends the
// main event loop, whose exec returns 1; it does not stop the program on the spot, so this handler
// still returns normally.
void TForm1::ExitClick() {
    ensureInfoWindows();
    form2_->exec();
    QCoreApplication::exit(1);
}

// ---------------------------------------------------------------------------------------
// Pressed preview and options

void TForm1::buttonpress(int X, int Y) {
    // The open rectangle around (112, 82) of the shape, halves by unsigned division.
    const qint64 w2 = st_.design.buttonwidth / 2;
    const qint64 h2 = st_.design.buttonheight / 2;
    // A button 75 wide has a half of 37, so X from 76 to 148 counts as inside. The halves are
    // signed 64-bit values because a width over 225 takes the left limit below zero, which
    // unsigned arithmetic would turn into a huge number.
    const bool inside = 112 - w2 < X && X < 112 + w2 && 82 - h2 < Y && Y < 82 + h2;
    if (inside && !st_.render.pressedshown) {
        drawbuttonpressed();
    }
}

// Comes after every press, including those outside the button, so the redraw is made only if the
// pressed look is showing.
void TForm1::buttonreleased() {
    if (st_.render.pressedshown) {
        drawbutton(0);
    }
    st_.render.pressedshown = false;
}

// Writes to the bar directly instead of through status, so blanking it does not depend on whether
// the option has been switched off yet.
void TForm1::messagesClick() {
    if (!messages->isChecked()) {
        StatusBar1->setText(QStringLiteral(" "));
        st_.options.showstatus = false;
    }
    if (messages->isChecked()) {
        st_.options.showstatus = true;
        StatusBar1->setText(QStringLiteral("StatusBar activated"));
    }
}

void TForm1::pressedbuttonClick() {
    clearStatus();
    st_.options.exportpressed = pressedbutton->isChecked();
}

void TForm1::CheckBox1Click() {
    clearStatus();
    st_.options.progressive = CheckBox1->isChecked();
}

// The option follows the bar only when this handler runs; a level set by readOptionsFile stays as
// read until then.
void TForm1::TrackBar1Change() {
    clearStatus();
    st_.options.compression = TrackBar1->Position();
}

/*
 * Builds a fixed-size advertisement from two constant tables. The constructor adds the picture
 * first, then the title texts, the sunken box and the feature texts, since widgets made later lie
 * over earlier ones. The base class supplies labels, buttons, first focus and web opening; a click
 * ends in close() or openWebPage().
 */
#include "app/dialogs/promodialog.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "app/widgets/webopener.h"

namespace {

// One label: object name, Latin-1 text, top-left corner and style. Italic has no field because add
// passes false for it, and a text that is not red is black.
struct Text {
    const char* name;
    const char* text;
    int x;
    int y;
    int pixels; ///< every text is in Arial
    bool bold;
    bool underline;
    bool red;
};

// In drawing order; the lowered box is drawn after Label3.
constexpr Text kTitleTexts[] = {
    {"Label1", "Tessaly Pro", 120, 16, 24, false, true, false},
    {"Label2", "product info: ", 40, 24, 12, false, false, false},
    {"Label3", "the extended version of Tessaly 2.0", 112, 48, 13, false, false, false},
};

// Each feature takes two entries, the second 4 pixels further right and 24 lower: Label5 at (20,
// 128), Label6 at (24, 152).
constexpr Text kFeatureTexts[] = {
    {"Label4", "features:", 24, 96, 13, true, false, false},
    {"Label5", "-button texture ", 20, 128, 13, false, false, false},
    {"Label6", "bitmap import", 24, 152, 13, false, false, false},
    {"Label7", "-border-fadeout", 20, 184, 13, false, false, false},
    {"Label8", "adjustment", 24, 208, 13, false, false, false},
    {"Label9", "-light position ", 20, 240, 13, false, false, false},
    {"Label10", "adjustment", 24, 264, 13, false, false, false},
    {"Label11", "get this tool for only", 128, 312, 16, false, false, false},
    {"Label12", "US$ 15", 272, 310, 21, false, false, true},
    {"Label13", "click the left button below to order Tessaly Pro online", 48, 332, 12, false,
     false, false},
};

} // namespace

PromoDialog::PromoDialog(QWidget* parent)
    : InfoDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Form2"));
    setFixedSize(450, 400);

    // The frame is one column narrower than the 450 x 400 picture and cuts off its last
    // column; the window's own background shows there.
    addPicture([] { return QPixmap(QStringLiteral(":/images/promo.png")); }, QRect(0, 0, 449, 401));

    auto add = [this](const Text& t) {
        addLabel(new QLabel, t.name, QString::fromLatin1(t.text), t.x, t.y,
                 makeFont(QStringLiteral("Arial"), t.pixels, t.bold, false, t.underline),
                 t.red ? QColor(255, 0, 0) : QColor(0, 0, 0));
    };
    for (const Text& t : kTitleTexts) {
        add(t);
    }
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setLineWidth(1);
    Bevel1->setMidLineWidth(0);
    // Covers x 16 to 112 and y 94 to 301, so Label4 to Label10 start inside it and Label11 to
    // Label13, from y 310 down, lie below. Moving a feature text means checking this rectangle
    // too.
    Bevel1->setGeometry(16, 94, 97, 208);
    Bevel1->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (const Text& t : kFeatureTexts) {
        add(t);
    }

    Button2 = addButton("Button2", QStringLiteral("BUY IT NOW"), QRect(32, 352, 209, 25));
    Button1 = addButton("Button1", QStringLiteral("OK"), QRect(272, 352, 145, 25));
    Button1->setFont(makeFont(QStringLiteral("MS Sans Serif"), 16));
    // Button2 is created first, so without this call Tab would reach it before Button1.
    setTabOrder(Button1, Button2);
    setInitialFocus(Button1);
    connect(Button1, &QPushButton::clicked, this, &PromoDialog::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &PromoDialog::Button2Click);
}

void PromoDialog::Button1Click() {
    close();
}

void PromoDialog::Button2Click() {
    openWebPage(WebOpener::orderPage());
}

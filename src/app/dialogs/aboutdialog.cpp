/*
 * Lays out a fixed-size window from a table of shadowed texts, a colour-keyed picture and two
 * buttons, all made through the helpers of InfoDialog. The constructor does the whole layout, but
 * transparentPicture runs only when the window is first made visible, because the base keeps the
 * loader until then. Afterwards the three click slots close the window, hand the home page to the
 * base's web opener, or run the promotional window nested over this one.
 */
#include "app/dialogs/aboutdialog.h"

#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include "app/dialogs/promodialog.h"
#include "app/widgets/clicklabel.h"
#include "app/widgets/webopener.h"

namespace {

// One text drawn twice: the shadow label (black) at (x + 1, y + 1) first, then the upper
// label (white, or red for the edition label) at (x, y) over it.
struct ShadowedText {
    const char* upper;
    const char* shadow;
    const char* text;
    int x;
    int y;
    const char* face;
    int pixels;
    bool bold;
    bool italic;
    bool underline;
};

// The names become the labels' object names. One row must keep the upper name "Label11": the
// constructor fills the member of that name from this row and dereferences it right after the
// loop.
constexpr ShadowedText kTexts[] = {
    {"Label1", "Label22", "Tessaly", 39, 15, "Arial", 16, true, true, true},
    {"Label2", "Label21", "Version 2.0", 79, 39, "Arial", 12, true, true, false},
    {"Label3", "Label20", "programmed by:", 63, 71, "MS Sans Serif", 11, true, false, false},
    {"Label4", "Label19", "Tessaly team", 87, 87, "Arial", 15, true, true, false},
    {"Label6", "Label17", "this is", 63, 111, "MS Sans Serif", 11, true, false, false},
    {"Label7", "Label18", "freeware", 103, 111, "Arial", 11, true, false, false},
    {"Label8", "Label12", "for more information about", 39, 135, "MS Sans Serif", 11, true, false,
     false},
    {"Label9", "Label13", "this program and how to ", 45, 151, "MS Sans Serif", 11, true, false,
     false},
    {"Label10", "Label14", "order the ", 55, 167, "MS Sans Serif", 11, true, false, false},
    {"Label11", "Label15", "Tessaly Pro", 111, 167, "Arial", 12, true, false, true},
    {"Label5", "Label16", "visit:", 95, 191, "MS Sans Serif", 11, true, false, false},
};

} // namespace

AboutDialog::AboutDialog(PromoDialog* form2, QWidget* parent)
    : InfoDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowStaysOnTopHint),
      form2_(form2) {
    setWindowTitle(QStringLiteral("About Tessaly 2.0"));
    setFixedSize(221, 270);

    // The picture is 230 x 290; the frame starts 8 pixels left of the window, so the
    // window shows its columns 8..228 and rows 0..269.
    addPicture([] { return transparentPicture(QImage(QStringLiteral(":/images/about.png"))); },
               QRect(-8, 0, 233, 281));

    // Siblings made later stack higher, so the picture has to be added before the texts and
    // buttons or it would cover them.
    const QColor black(0, 0, 0);
    for (const ShadowedText& t : kTexts) {
        const QFont font =
            makeFont(QString::fromLatin1(t.face), t.pixels, t.bold, t.italic, t.underline);
        const QString text = QString::fromLatin1(t.text);
        QLabel* shadow = addLabel(new QLabel, t.shadow, text, t.x + 1, t.y + 1, font, black);
        const bool edition = QByteArrayView(t.upper) == "Label11";
        QLabel* upper =
            addLabel(edition ? static_cast<QLabel*>(Label11 = new ClickLabel) : new QLabel, t.upper,
                     text, t.x, t.y, font, edition ? QColor(255, 0, 0) : QColor(255, 255, 255));
        // addLabel has already fitted both labels to their text. The fixed size replaces that,
        // equal for the two so that only the one-pixel offset sets them apart.
        if (QByteArrayView(t.upper) == "Label1") {
            shadow->setFixedSize(145, 18);
            upper->setFixedSize(145, 18);
        }
    }
    Label11->setCursor(Qt::WhatsThisCursor);
    connect(Label11, &ClickLabel::clicked, this, &AboutDialog::Label11Click);

    Button2 = addButton("Button2", addressCaption(WebOpener::homePage()), QRect(40, 210, 145, 22));
    Button2->setFont(makeFont(QStringLiteral("MS Sans Serif"), 11, false, false, true));
    Button2->setToolTip(QStringLiteral("Click here to visit the Tessaly home page"));
    Button1 = addButton("Button1", QStringLiteral("Close"), QRect(8, 240, 209, 25));
    setTabOrder(Button2, Button1);
    setInitialFocus(Button2);
    connect(Button1, &QPushButton::clicked, this, &AboutDialog::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &AboutDialog::Button2Click);
}

QPixmap AboutDialog::transparentPicture(const QImage& picture) {
    if (picture.isNull()) {
        return QPixmap();
    }
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    // Read after the conversion, so that key and rows share one 32-bit form and alpha counts in
    // the comparison, and before the loop, which clears this very pixel.
    const QRgb key = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (row[x] == key) {
                row[x] = qRgba(0, 0, 0, 0);
            }
        }
    }
    return QPixmap::fromImage(image);
}

// Dropping the scheme leaves the two slashes before the host, which are cut separately; then every
// trailing slash goes, so "//host/a//" becomes "host/a//" and finally "host/a".
QString AboutDialog::addressCaption(const QUrl& url) {
    QString caption = url.toString(QUrl::RemoveScheme);
    if (caption.startsWith(QLatin1String("//"))) {
        caption.remove(0, 2);
    }
    while (caption.endsWith(QLatin1Char('/'))) {
        caption.chop(1);
    }
    return caption;
}

void AboutDialog::Button1Click() {
    close();
}

void AboutDialog::Button2Click() {
    openWebPage(WebOpener::homePage());
}

void AboutDialog::Label11Click() {
    if (!form2_) {
        return;
    }
    // exec() returns only once the promotional window has closed; this window is then activated
    // again so that keyboard input comes back to it.
    form2_->exec();
    activateWindow();
}

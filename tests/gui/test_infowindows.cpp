// The about window and the promotional window: layout, texts, keyboard, the edition
// label's click area, modal nesting, position memory, and the web-page requests.

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <QWindow>

#include <functional>
#include <memory>

#include "app/dialogs/aboutdialog.h"
#include "app/dialogs/promodialog.h"
#include "app/widgets/appicon.h"
#include "app/widgets/clicklabel.h"
#include "app/widgets/lazyiconengine.h"
#include "app/widgets/webopener.h"

namespace {

// Records what the windows ask the desktop to open.
class FakeOpener : public WebOpener {
public:
    // Appends to both lists in the same call, so index i in urls and index i in owners describe
    // one request. The key tests rely on this pairing when they check that a request came from the
    // right window. Nothing is opened, so the tests never start a browser.
    void open(const QUrl& url, QWidget* owner) override {
        urls.append(url);
        owners.append(owner);
    }
    QList<QUrl> urls;
    QList<QWidget*> owners;
};

// Runs dialog->exec() and calls body once the dialog is up. Whatever body leaves open
// is closed afterwards, so a failed check cannot leave the test hanging.
int execWith(QDialog* dialog, const std::function<void()>& body) {
    // The zero timer is queued before exec() starts, so it fires on the first turns of the
    // dialog's own event loop. The lambda holds its own copy of body and is tied to dialog, so Qt
    // drops the call if the dialog is destroyed first.
    QTimer::singleShot(0, dialog, [dialog, body] {
        if (QTest::qWaitForWindowExposed(dialog)) {
            body();
        } else {
            // qFail records the failure but does not leave the lambda, so control goes on to the
            // closing steps below and exec() still returns.
            QTest::qFail("dialog not exposed", __FILE__, __LINE__);
        }
        // A modal window other than dialog is ended first, so that dialog is the front one again
        // before its own turn. The cast is unchecked: it counts on every modal window in these
        // tests being a QDialog.
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != dialog) {
            static_cast<QDialog*>(modal)->done(QDialog::Rejected);
        }
        if (dialog->isVisible()) {
            // The closing is put off to a later turn of the loop, after this lambda has returned.
            // If body has already closed the dialog, nothing is queued and exec() returns the
            // result body brought about.
            QTimer::singleShot(0, dialog, [dialog] { dialog->done(QDialog::Rejected); });
        }
    });
    // The forced closing gives Rejected, and so do the windows' own ways of closing. The result
    // alone therefore cannot tell who closed the dialog, which is why callers read isVisible()
    // inside body and keep it in a local variable.
    return dialog->exec();
}

// Sends a key to the widget that has the keyboard focus inside window, as the platform
// would: an event the focused widget ignores travels on to its parents.
void keyToFocus(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // Looked up anew at each call, so after a Tab the next key goes to the newly focused widget.
    // With no focus widget the key goes to the window itself.
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, key, mods);
}

// A click routed by the window system: whichever widget lies under pos gets it.
void clickWindowAt(QWidget* window, QPoint pos) {
    // Sent to the native window rather than to a chosen widget, so stacking and geometry decide
    // who receives it. A widget has a window handle only once its native window has been created,
    // so call this while the window is shown, as inside execWith. The position is in window
    // coordinates.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, pos);
}

// Takes the full screen geometry, not the part left free by panels. QRect::center() works in whole
// pixels, so callers must allow for rounding.
QPoint screenCentre() {
    return QGuiApplication::primaryScreen()->geometry().center();
}

} // namespace

// Each test function, and each row of a data-driven one, runs between init() and cleanup() and so
// gets its own pair of windows. Checks that need a live window run inside execWith and store what
// they see; the comparisons follow after exec() has returned, because a failing QCOMPARE inside a
// lambda would leave only the lambda and not the test.
class TestInfoWindows : public QObject {
    Q_OBJECT

private:
    // Declared before about_, which is given a pointer to it, so the implicit destruction in
    // reverse order also takes the about window first.
    std::unique_ptr<PromoDialog> promo_;
    std::unique_ptr<AboutDialog> about_;
    // One recorder serves both windows and lives as long as the test object. The windows hold its
    // address, and cleanup() destroys them after every test, so they never outlast it.
    FakeOpener opener_;

    // A failing QCOMPARE here returns from the helper only: the test is marked as failed, but the
    // caller carries on. family() gives the face asked for rather than the one the system
    // substituted, so the check does not depend on installed fonts. pixelSize() is -1 for a font
    // set in points, so the size must have been set in pixels.
    void checkFont(const QFont& f, const QString& face, int pixels, bool bold, bool italic,
                   bool underline) {
        QCOMPARE(f.family(), face);
        QCOMPARE(f.pixelSize(), pixels);
        QCOMPARE(f.bold(), bold);
        QCOMPARE(f.italic(), italic);
        QCOMPARE(f.underline(), underline);
    }

private slots:
    void init() {
        // Fresh windows for every test: the first showing and its centring are part of
        // what is tested.
        promo_ = std::make_unique<PromoDialog>();
        // The about window takes the promotional window in its constructor, so promo_ has to exist
        // by now.
        about_ = std::make_unique<AboutDialog>(promo_.get());
        promo_->setWebOpener(&opener_);
        about_->setWebOpener(&opener_);
        // The recorder outlives the windows, so requests from the previous test would be counted
        // again without this.
        opener_.urls.clear();
        opener_.owners.clear();
    }
    void cleanup() {
        // The reverse of the order in init(): the window holding the pointer goes before the
        // window it points to.
        about_.reset();
        promo_.reset();
    }

    // --- window properties -------------------------------------------------------------

    void windowProperties_data() {
        QTest::addColumn<bool>("isAbout");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("client");
        QTest::addColumn<bool>("frameless");
        QTest::newRow("about") << true << "About Tessaly 2.0" << QSize(221, 270) << false;
        QTest::newRow("promo") << false << "Form2" << QSize(450, 400) << true;
    }
    void windowProperties() {
        QFETCH(bool, isAbout);
        QFETCH(QString, title);
        QFETCH(QSize, client);
        QFETCH(bool, frameless);
        // The cast gives both arms of the conditional a common type; the promotional window's
        // pointer then converts by itself. The same form recurs in every test that runs on either
        // window.
        QDialog* w = isAbout ? static_cast<QDialog*>(about_.get()) : promo_.get();
        QCOMPARE(w->windowTitle(), title);
        // Read before the window has ever been shown, so the size must already be settled by the
        // constructor.
        QCOMPARE(w->size(), client);
        QCOMPARE(w->minimumSize(), client); // fixed size: no resizing
        QCOMPARE(w->maximumSize(), client);
        const Qt::WindowFlags f = w->windowFlags();
        QVERIFY(f.testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(f.testFlag(Qt::FramelessWindowHint), frameless);
        // No title-bar buttons: the hints are customised and none of them is asked for.
        if (!frameless) {
            QVERIFY(f.testFlag(Qt::CustomizeWindowHint));
            QVERIFY(f.testFlag(Qt::WindowTitleHint));
        }
        QVERIFY(!f.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!f.testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(!f.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!f.testFlag(Qt::WindowMaximizeButtonHint));
        checkFont(w->font(), "MS Sans Serif", 11, false, false, false);
        // With this attribute, closing would delete an object that a unique_ptr owns. It would
        // also break showing the same window again, which reappearWhereLeft does three times.
        QVERIFY(!w->testAttribute(Qt::WA_DeleteOnClose));
    }

    // --- about window layout -----------------------------------------------------------

    void aboutTexts_data() {
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("shadow");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("underline");
        QTest::addColumn<QColor>("colour");
        const QColor white(255, 255, 255);
        // The upper label's name doubles as the row name, so a failure report tells which pair of
        // labels is wrong.
        auto row = [](const char* u, const char* s, const char* text, QPoint at, const char* face,
                      int px, bool b, bool i, bool ul, QColor c) {
            QTest::newRow(u) << QString(u) << QString(s) << QString(text) << at << QString(face)
                             << px << b << i << ul << c;
        };
        row("Label1", "Label22", "Tessaly", {39, 15}, "Arial", 16, true, true, true, white);
        row("Label2", "Label21", "Version 2.0", {79, 39}, "Arial", 12, true, true, false, white);
        row("Label3", "Label20", "programmed by:", {63, 71}, "MS Sans Serif", 11, true, false,
            false, white);
        row("Label4", "Label19", "Tessaly team", {87, 87}, "Arial", 15, true, true, false, white);
        row("Label6", "Label17", "this is", {63, 111}, "MS Sans Serif", 11, true, false, false,
            white);
        row("Label7", "Label18", "freeware", {103, 111}, "Arial", 11, true, false, false, white);
        row("Label8", "Label12", "for more information about", {39, 135}, "MS Sans Serif", 11, true,
            false, false, white);
        row("Label9", "Label13", "this program and how to ", {45, 151}, "MS Sans Serif", 11, true,
            false, false, white);
        row("Label10", "Label14", "order the ", {55, 167}, "MS Sans Serif", 11, true, false, false,
            white);
        // The one row that is not white. This label is also the one that opens the promotional
        // window, which is why aboutTexts checks its cursor and editionLabelClickArea its edges.
        row("Label11", "Label15", "Tessaly Pro", {111, 167}, "Arial", 12, true, false, true,
            QColor(255, 0, 0));
        row("Label5", "Label16", "visit:", {95, 191}, "MS Sans Serif", 11, true, false, false,
            white);
    }
    void aboutTexts() {
        QFETCH(QString, upper);
        QFETCH(QString, shadow);
        QFETCH(QString, text);
        QFETCH(QPoint, at);
        QFETCH(QString, face);
        QFETCH(int, pixels);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(bool, underline);
        QFETCH(QColor, colour);
        auto* u = about_->findChild<QLabel*>(upper);
        auto* s = about_->findChild<QLabel*>(shadow);
        QVERIFY(u && s);
        QCOMPARE(u->text(), text);
        QCOMPARE(s->text(), text);
        QCOMPARE(u->pos(), at);
        // The shadow sits one pixel right of and below its label: for Label11 at (111, 167) it
        // starts at (112, 168). Since both have the same size, a strip one pixel wide sticks out
        // at the right and at the bottom, and editionLabelClickArea clicks on it.
        QCOMPARE(s->pos(), at + QPoint(1, 1));
        QCOMPARE(s->size(), u->size());
        checkFont(u->font(), face, pixels, bold, italic, underline);
        checkFont(s->font(), face, pixels, bold, italic, underline);
        QCOMPARE(u->palette().color(QPalette::WindowText), colour);
        QCOMPARE(s->palette().color(QPalette::WindowText), QColor(0, 0, 0));
        // Transparent: only the text is drawn, over the picture.
        QVERIFY(!u->autoFillBackground());
        QVERIFY(!s->autoFillBackground());
        // The shadow is drawn first, so it lies below its upper label.
        const QObjectList& kids = about_->children();
        // Sibling widgets are stacked in the order of the children list, so a lower index means
        // further down.
        QVERIFY(kids.indexOf(s) < kids.indexOf(u));
        // This label has a fixed box of 145 x 18, whatever its text needs.
        if (upper == "Label1") {
            QCOMPARE(u->size(), QSize(145, 18));
        } else {
            QCOMPARE(u->size(), u->sizeHint()); // sized to the text
        }
        // The special cursor belongs to the upper label alone, in step with the click area: the
        // strip of shadow beside it neither shows the cursor nor reacts.
        if (upper == "Label11") {
            QCOMPARE(u->cursor().shape(), Qt::WhatsThisCursor);
            QVERIFY(s->cursor().shape() != Qt::WhatsThisCursor);
        }
    }

    void buttons_data() {
        QTest::addColumn<bool>("isAbout");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<bool>("underline");
        QTest::addColumn<bool>("hint");
        // The caption is computed from the home page, so this row stays right if the address
        // changes. How the caption is formed is pinned separately by addressCaption, with fixed
        // addresses.
        QTest::newRow("about home page")
            << true << "Button2" << AboutDialog::addressCaption(WebOpener::homePage())
            << QRect(40, 210, 145, 22) << 11 << true << true;
        QTest::newRow("about close") << true << "Button1"
                                     << "Close" << QRect(8, 240, 209, 25) << 11 << false << false;
        QTest::newRow("promo buy")
            << false << "Button2"
            << "BUY IT NOW" << QRect(32, 352, 209, 25) << 11 << false << false;
        QTest::newRow("promo ok") << false << "Button1"
                                  << "OK" << QRect(272, 352, 145, 25) << 16 << false << false;
    }
    void buttons() {
        QFETCH(bool, isAbout);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QRect, geometry);
        QFETCH(int, pixels);
        QFETCH(bool, underline);
        QFETCH(bool, hint);
        QDialog* w = isAbout ? static_cast<QDialog*>(about_.get()) : promo_.get();
        auto* b = w->findChild<QPushButton*>(name);
        QVERIFY(b);
        QCOMPARE(b->text(), caption);
        QCOMPARE(b->geometry(), geometry);
        checkFont(b->font(), "MS Sans Serif", pixels, false, false, underline);
        // Only the presence of a tool tip is compared, not its words.
        QCOMPARE(b->toolTip().isEmpty(), !hint);
        // With neither property set, Qt's default-button handling does not decide what Enter does.
        // aboutKeys and promoKeys check the outcome for each focused button.
        QVERIFY(!b->isDefault());
        QVERIFY(!b->autoDefault());
    }

    void addressCaption_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("caption");
        QTest::newRow("root") << "https://tessaly.example.org/"
                              << "tessaly.example.org";
        QTest::newRow("no slash") << "http://www.example.net"
                                  << "www.example.net";
        QTest::newRow("path") << "https://example.org/tessaly/"
                              << "example.org/tessaly";
        QTest::newRow("page") << "https://example.org/a/index.html"
                              << "example.org/a/index.html";
    }
    void addressCaption() {
        QFETCH(QString, url);
        QFETCH(QString, caption);
        QCOMPARE(AboutDialog::addressCaption(QUrl(url)), caption);
    }

    void tabOrder_data() {
        QTest::addColumn<bool>("isAbout");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("about: home page, then close") << true << "Button2"
                                                      << "Button1";
        QTest::newRow("promo: ok, then buy") << false << "Button1"
                                             << "Button2";
    }
    void tabOrder() {
        QFETCH(bool, isAbout);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QDialog* w = isAbout ? static_cast<QDialog*>(about_.get()) : promo_.get();
        QStringList seen;
        execWith(w, [&] {
            // Focus is read before each Tab, so the three readings are the state on opening, after
            // one Tab and after two. The third must equal the first, which proves that the ring
            // has just two stops; the Tab after the last reading has no effect on the result.
            for (int i = 0; i < 3; ++i) {
                // No focus is recorded as an empty name, so it shows up as a mismatch in the
                // comparison instead of a null dereference here.
                seen << (w->focusWidget() ? w->focusWidget()->objectName() : QString());
                keyToFocus(w, Qt::Key_Tab);
            }
        });
        // Focus on open, then Tab to the other button and round again.
        QCOMPARE(seen, QStringList({first, second, first}));
    }

    // --- promotional window layout -----------------------------------------------------

    void promoTexts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("underline");
        QTest::addColumn<QColor>("colour");
        const QColor black(0, 0, 0);
        // There is no column for the face or for italics, because promoTexts expects upright Arial
        // in every row.
        auto row = [](const char* n, const char* t, QPoint at, int px, bool b, bool u, QColor c) {
            QTest::newRow(n) << QString(n) << QString(t) << at << px << b << u << c;
        };
        row("Label1", "Tessaly Pro", {120, 16}, 24, false, true, black);
        row("Label2", "product info: ", {40, 24}, 12, false, false, black);
        row("Label3", "the extended version of Tessaly 2.0", {112, 48}, 13, false, false, black);
        row("Label4", "features:", {24, 96}, 13, true, false, black);
        row("Label5", "-button texture ", {20, 128}, 13, false, false, black);
        row("Label6", "bitmap import", {24, 152}, 13, false, false, black);
        row("Label7", "-border-fadeout", {20, 184}, 13, false, false, black);
        row("Label8", "adjustment", {24, 208}, 13, false, false, black);
        row("Label9", "-light position ", {20, 240}, 13, false, false, black);
        row("Label10", "adjustment", {24, 264}, 13, false, false, black);
        row("Label11", "get this tool for only", {128, 312}, 16, false, false, black);
        row("Label12", "US$ 15", {272, 310}, 21, false, false, QColor(255, 0, 0));
        row("Label13", "click the left button below to order Tessaly Pro online", {48, 332}, 12,
            false, false, black);
    }
    void promoTexts() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QPoint, at);
        QFETCH(int, pixels);
        QFETCH(bool, bold);
        QFETCH(bool, underline);
        QFETCH(QColor, colour);
        auto* l = promo_->findChild<QLabel*>(name);
        QVERIFY(l);
        QCOMPARE(l->text(), text);
        QCOMPARE(l->pos(), at);
        QCOMPARE(l->size(), l->sizeHint());
        checkFont(l->font(), "Arial", pixels, bold, false, underline);
        QCOMPARE(l->palette().color(QPalette::WindowText), colour);
        QVERIFY(!l->autoFillBackground());
    }

    void promoBevel() {
        QFrame* bevel = promo_->Bevel1;
        QVERIFY(bevel);
        // The box surrounds the feature list: it starts at y 94, just above Label4 at 96, and ends
        // before 94 + 208 = 302, below the top of Label10 at 264.
        QCOMPARE(bevel->geometry(), QRect(16, 94, 97, 208));
        QCOMPARE(bevel->frameShadow(), QFrame::Sunken);
        QVERIFY(!bevel->autoFillBackground()); // a box of lines, the picture shows inside
    }

    // --- pictures ----------------------------------------------------------------------

    void pictures_data() {
        QTest::addColumn<bool>("isAbout");
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QSize>("picture");
        // The frame starts 8 pixels left of the window, so picture column 8 appears in window
        // column 0, and the window's 221 columns show picture columns 8 to 228. Of the picture's
        // 290 rows the window shows the first 270.
        QTest::newRow("about") << true << QRect(-8, 0, 233, 281) << QSize(230, 290);
        QTest::newRow("promo") << false << QRect(0, 0, 449, 401) << QSize(450, 400);
    }
    void pictures() {
        QFETCH(bool, isAbout);
        QFETCH(QRect, frame);
        QFETCH(QSize, picture);
        QDialog* w = isAbout ? static_cast<QDialog*>(about_.get()) : promo_.get();
        auto* image = w->findChild<QLabel*>("Image1");
        QVERIFY(image);
        QCOMPARE(image->geometry(), frame);
        // Decoded at the first showing, not at start-up; there from then on.
        w->show();
        QCOMPARE(image->pixmap().size(), picture);
        w->hide();
        QCOMPARE(image->pixmap().size(), picture);
        // Frame and picture differ in size, 233 x 281 against 230 x 290 in the about window.
        // Scaling would stretch the picture; unscaled and aligned to the top left, it is drawn
        // pixel for pixel from the frame's corner and cut where it is too large.
        QVERIFY(!image->hasScaledContents());
        QCOMPARE(image->alignment(), Qt::AlignLeft | Qt::AlignTop);
        // The picture lies below every other control.
        QCOMPARE(w->children().indexOf(image), 0);
    }

    void transparentPicture_data() {
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<bool>("transparent");
        // Fixture, 3 x 2: key colour (10, 20, 30) at the bottom left and at (2, 0); the
        // other pixels differ from it in a single channel by one, or are unrelated.
        QTest::newRow("bottom-left itself") << QPoint(0, 1) << true;
        QTest::newRow("same colour elsewhere") << QPoint(2, 0) << true;
        QTest::newRow("red off by one") << QPoint(0, 0) << false;
        QTest::newRow("green off by one") << QPoint(1, 0) << false;
        QTest::newRow("blue off by one") << QPoint(1, 1) << false;
        QTest::newRow("unrelated") << QPoint(2, 1) << false;
    }
    void transparentPicture() {
        QFETCH(QPoint, pixel);
        QFETCH(bool, transparent);
        // The input format has no alpha channel, so any transparency in the result was put there
        // by the function. All six pixels are set below, because a new QImage starts with
        // uninitialised memory.
        QImage in(3, 2, QImage::Format_RGB32);
        const QRgb key = qRgb(10, 20, 30);
        in.setPixel(0, 1, key);
        in.setPixel(2, 0, key);
        // Near misses, one for each channel: (11, 20, 30) against the key (10, 20, 30) must stay
        // opaque. Matching with a tolerance, or on some of the channels, would fail at one of
        // them.
        in.setPixel(0, 0, qRgb(11, 20, 30));
        in.setPixel(1, 0, qRgb(10, 21, 30));
        in.setPixel(1, 1, qRgb(10, 20, 29));
        in.setPixel(2, 1, qRgb(200, 100, 50));
        // A pixmap's inner format depends on the platform. Plain ARGB32 gives alpha and
        // unmultiplied colour in a known layout.
        const QImage out =
            AboutDialog::transparentPicture(in).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(out.size(), in.size());
        const QRgb got = out.pixel(pixel);
        QCOMPARE(qAlpha(got) == 0, transparent);
        if (!transparent) {
            // Partial transparency is ruled out too: a pixel is either fully clear or fully
            // opaque. The mask in the next check leaves out the alpha byte, so that just the
            // colour is compared with the input.
            QCOMPARE(qAlpha(got), 255);
            QCOMPARE(got & 0xFFFFFFu, in.pixel(pixel) & 0xFFFFFFu);
        }
    }

    // The shipped about picture keeps its key colour out of the part the window shows,
    // so the whole slab and backdrop appear.
    void aboutPictureKeyOutsideView() {
        AppIcon::initResources();
        const QImage img(QStringLiteral(":/images/about.png"));
        // An image that failed to load has size 0 x 0 and stops the test here, before any pixel of
        // it is read.
        QCOMPARE(img.size(), QSize(230, 290));
        QVERIFY(!img.hasAlphaChannel());
        // The bottom-left pixel, the same place from which transparentPicture takes its key. It
        // lies in column 0 and row 289, both outside the part the window shows.
        const QRgb key = img.pixel(0, img.height() - 1);
        for (int y = 0; y < 270; ++y) {
            // The bounds follow from the label's offset of -8 and the client size of 221 x 270:
            // column 8 is the window's first and column 228 its last, hence the inclusive upper
            // limit.
            for (int x = 8; x <= 228; ++x) {
                if (img.pixel(x, y) == key) {
                    QFAIL(qPrintable(QStringLiteral("key colour visible at %1,%2").arg(x).arg(y)));
                }
            }
        }
    }

    void icon() {
        const QIcon icon = AppIcon::icon();
        const QList<QSize> sizes = icon.availableSizes();
        for (int s : {32, 48, 64, 128, 256}) {
            QVERIFY2(sizes.contains(QSize(s, s)), qPrintable(QString::number(s)));
            // Each size shows its own picture, transparency included.
            const QImage shipped = QImage(QStringLiteral(":/images/icon-%1.png").arg(s))
                                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            // Both sides are brought to one format first, since QImage equality also depends on
            // the format. Equal pixels then mean that the icon returned the picture made for this
            // size and not a rescaled neighbour.
            const QImage shown = icon.pixmap(QSize(s, s))
                                     .toImage()
                                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(shown, shipped);
        }
        const QImage small(QStringLiteral(":/images/icon-32.png"));
        // Read straight from the resource rather than through the icon, because a pixmap would not
        // keep the indexed format and palette being checked here.
        QCOMPARE(small.size(), QSize(32, 32));
        QCOMPARE(small.format(), QImage::Format_Indexed8);
        QVERIFY(small.colorCount() <= 16);
    }

    // The program's icon decodes its pictures only when one is asked for, and then answers
    // every question as the decoded icon does.
    void iconDecodesOnFirstPicture() {
        // Declared before the icon whose loader refers to it, so the counter outlives every
        // possible call of the loader.
        int loads = 0;
        // Deliberately a shorter list than AppIcon's own. While the engine reports these two sizes
        // it is answering from what it was told; once it reports as many as AppIcon::kSizes, the
        // answer comes from the decoded icon.
        const QList<QSize> sizes{QSize(32, 32), QSize(64, 64)};
        const QIcon icon(new LazyIconEngine(sizes, [&loads] {
            ++loads;
            return AppIcon::decodedIcon();
        }));
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.availableSizes(), sizes);
        // Before loading, the given sizes are reported for the normal mode and none for the
        // disabled one. Asking must not trigger the loader either, as the count of 0 below
        // confirms.
        QCOMPARE(icon.availableSizes(QIcon::Disabled), QList<QSize>());
        const QIcon copy = icon; // shares the engine
        QCOMPARE(loads, 0);
        QVERIFY(!icon.pixmap(QSize(32, 32)).isNull());
        QCOMPARE(loads, 1);
        // Another size, another mode and a request through the copy all use what the first request
        // decoded, so the count must stay at 1.
        icon.pixmap(QSize(48, 48), QIcon::Disabled);
        copy.pixmap(QSize(64, 64));
        QCOMPARE(loads, 1);
        // Once loaded, the sizes are the loaded icon's own.
        QCOMPARE(icon.availableSizes().size(), qsizetype(std::size(AppIcon::kSizes)));
    }

    void lazyIconMatchesDecoded_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("state");
        // Four modes by two states make eight rows. The enums travel through the table as ints and
        // are cast back in the test.
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
            for (QIcon::State state : {QIcon::Off, QIcon::On}) {
                QTest::addRow("mode %d state %d", int(mode), int(state)) << int(mode) << int(state);
            }
        }
    }

    void lazyIconMatchesDecoded() {
        QFETCH(int, mode);
        QFETCH(int, state);
        const auto m = QIcon::Mode(mode);
        const auto st = QIcon::State(state);
        // The reference: an icon whose pictures are decoded at once. Every answer of the lazy icon
        // is compared with its answer to the same question.
        const QIcon decoded = AppIcon::decodedIcon();
        // Sizes before anything is decoded.
        QCOMPARE(AppIcon::icon().availableSizes(m, st), decoded.availableSizes(m, st));
        const QIcon lazy = AppIcon::icon();
        // Between, below, on and beyond the pictures' sizes; scales as on dense screens.
        for (int side : {16, 32, 40, 48, 100, 256, 300}) {
            const QSize size(side, side);
            QCOMPARE(lazy.actualSize(size, m, st), decoded.actualSize(size, m, st));
            // The size is in logical pixels and the ratio multiplies it: side 40 at 1.25 asks for
            // 50 device pixels. A pixmap can thus come from a different picture than at ratio 1.
            for (qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
                const QPixmap want = decoded.pixmap(size, ratio, m, st);
                const QPixmap got = lazy.pixmap(size, ratio, m, st);
                // One row covers 28 combinations of side and ratio, so the message has to name the
                // one that failed.
                const QString what = QStringLiteral("%1 px at %2").arg(side).arg(ratio);
                QVERIFY2(got.devicePixelRatio() == want.devicePixelRatio(), qPrintable(what));
                QVERIFY2(got.toImage() == want.toImage(), qPrintable(what));
            }
        }
        // The same question as at the start, now that pictures have been decoded: loading must not
        // change the answer.
        QCOMPARE(lazy.availableSizes(m, st), decoded.availableSizes(m, st));
    }

    // --- keyboard ------------------------------------------------------------------------

    void aboutKeys_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("homePageRequests");
        QTest::addColumn<bool>("staysOpen");
        const int tab = Qt::Key_Tab;
        // On opening, the focus is on the home-page button, so the first key acts on it without a
        // Tab. The window stays open after a request, which is why two Enters give two requests in
        // the row further down.
        QTest::newRow("Enter at once opens the home page")
            << QList<int>{Qt::Key_Return} << 1 << true;
        QTest::newRow("keypad Enter") << QList<int>{Qt::Key_Enter} << 1 << true;
        QTest::newRow("Space on the home-page button") << QList<int>{Qt::Key_Space} << 1 << true;
        QTest::newRow("Escape closes") << QList<int>{Qt::Key_Escape} << 0 << false;
        QTest::newRow("Enter twice, twice asked")
            << QList<int>{Qt::Key_Return, Qt::Key_Return} << 2 << true;
        QTest::newRow("Tab then Enter closes") << QList<int>{tab, Qt::Key_Return} << 0 << false;
        QTest::newRow("Tab then Space closes") << QList<int>{tab, Qt::Key_Space} << 0 << false;
    }
    void aboutKeys() {
        QFETCH(QList<int>, keys);
        QFETCH(int, homePageRequests);
        QFETCH(bool, staysOpen);
        bool open = false;
        const int result = execWith(about_.get(), [&] {
            for (int k : keys) {
                keyToFocus(about_.get(), Qt::Key(k));
            }
            // Lets anything the keys have queued take effect before visibility is read.
            QCoreApplication::processEvents();
            open = about_->isVisible();
        });
        QCOMPARE(open, staysOpen);
        // Holds for every row: Escape and the Close button give Rejected, and a window still open
        // is closed with Rejected by execWith.
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(opener_.urls.size(), homePageRequests);
        // The number of requests was compared just above, so this loop checks each expected
        // request and is empty for the rows that expect none.
        for (int i = 0; i < opener_.urls.size(); ++i) {
            QCOMPARE(opener_.urls[i], WebOpener::homePage());
            QCOMPARE(opener_.owners[i], static_cast<QWidget*>(about_.get()));
        }
    }

    void promoKeys_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("orderRequests");
        QTest::addColumn<bool>("staysOpen");
        // Here the focus starts on OK, so Enter closes the window at once; buying takes a Tab
        // first. This is the reverse of the about window, where Enter opens a page.
        QTest::newRow("Enter on OK closes") << QList<int>{Qt::Key_Return} << 0 << false;
        QTest::newRow("Escape closes") << QList<int>{Qt::Key_Escape} << 0 << false;
        QTest::newRow("Tab, Enter buys and stays")
            << QList<int>{Qt::Key_Tab, Qt::Key_Return} << 1 << true;
    }
    void promoKeys() {
        QFETCH(QList<int>, keys);
        QFETCH(int, orderRequests);
        QFETCH(bool, staysOpen);
        bool open = false;
        execWith(promo_.get(), [&] {
            for (int k : keys) {
                keyToFocus(promo_.get(), Qt::Key(k));
            }
            QCoreApplication::processEvents();
            open = promo_->isVisible();
        });
        QCOMPARE(open, staysOpen);
        QCOMPARE(opener_.urls.size(), orderRequests);
        for (const QUrl& url : opener_.urls) {
            QCOMPARE(url, WebOpener::orderPage());
        }
    }

    void closeKeyCombination_data() {
        QTest::addColumn<bool>("isAbout");
        QTest::newRow("about") << true;
        QTest::newRow("promo") << false;
    }
    void closeKeyCombination() {
        QFETCH(bool, isAbout);
        QDialog* w = isAbout ? static_cast<QDialog*>(about_.get()) : promo_.get();
        // Starts as true, so the check below also fails if the body never ran. The tests that
        // expect the window to stay open start from false for the same reason.
        bool open = true;
        const int result = execWith(w, [&] {
            // The key event goes straight to the focused widget and not through the window
            // manager, so the dialog has to handle Alt+F4 itself for this to pass.
            keyToFocus(w, Qt::Key_F4, Qt::AltModifier);
            QCoreApplication::processEvents();
            open = w->isVisible();
        });
        QVERIFY(!open);
        QCOMPARE(result, int(QDialog::Rejected));
    }

    // --- clicks, nesting -----------------------------------------------------------------

    void buyItNowStaysOpen() {
        bool open = false;
        execWith(promo_.get(), [&] {
            QTest::mouseClick(promo_->Button2, Qt::LeftButton);
            open = promo_->isVisible();
        });
        QVERIFY(open);
        // Comparing whole lists checks the address and the number together: one click makes
        // exactly one request.
        QCOMPARE(opener_.urls, QList<QUrl>{WebOpener::orderPage()});
        QCOMPARE(opener_.owners, QList<QWidget*>{promo_.get()});
    }

    void closeButtons_data() {
        QTest::addColumn<bool>("isAbout");
        QTest::newRow("about: Close") << true;
        QTest::newRow("promo: OK") << false;
    }
    void closeButtons() {
        QFETCH(bool, isAbout);
        QDialog* w = isAbout ? static_cast<QDialog*>(about_.get()) : promo_.get();
        // Button1 is the closing button in both windows, captioned Close in one and OK in the
        // other.
        auto* b = w->findChild<QPushButton*>("Button1");
        bool open = true;
        const int result = execWith(w, [&] {
            QTest::mouseClick(b, Qt::LeftButton);
            open = w->isVisible();
        });
        QVERIFY(!open);
        // OK gives Rejected just as Close does, so a caller of exec() cannot use the result to
        // tell how the window was left.
        QCOMPARE(result, int(QDialog::Rejected));
        QVERIFY(opener_.urls.isEmpty());
    }

    void editionLabelClickArea_data() {
        QTest::addColumn<QString>("where"); // corner of the label the offset is taken from
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<bool>("opensPromo");
        QTest::newRow("top-left pixel") << "topLeft" << QPoint(0, 0) << true;
        // QRect::bottomRight() is the last pixel inside the rectangle, so offset (0, 0) still hits
        // the label. In the rows below, an offset of 1 to the right or downwards is the first
        // pixel outside it, where only the shadow lies.
        QTest::newRow("bottom-right pixel") << "bottomRight" << QPoint(0, 0) << true;
        QTest::newRow("shadow strip right") << "topRight" << QPoint(1, 2) << false;
        QTest::newRow("shadow strip below") << "bottomLeft" << QPoint(2, 1) << false;
        QTest::newRow("shadow corner") << "bottomRight" << QPoint(1, 1) << false;
    }
    void editionLabelClickArea() {
        QFETCH(QString, where);
        QFETCH(QPoint, offset);
        QFETCH(bool, opensPromo);
        // In the about window's coordinates, the ones clickWindowAt expects, because the label is
        // a direct child of the window.
        const QRect r = about_->Label11->geometry();
        const QPoint corner = where == "topLeft"      ? r.topLeft()
                              : where == "topRight"   ? r.topRight()
                              : where == "bottomLeft" ? r.bottomLeft()
                                                      : r.bottomRight();
        const QPoint pos = corner + offset;
        bool promoShown = false;
        bool promoOverAbout = false;
        bool aboutModalAfter = false;
        bool aboutOpenAfter = false;
        execWith(about_.get(), [&] {
            // Runs inside the promotional window's modal loop, if the click opens it.
            QTimer::singleShot(0, promo_.get(), [&] {
                promoShown = promo_->isVisible();
                promoOverAbout = QApplication::activeModalWidget() == promo_.get();
                if (promoShown) {
                    // Ends the inner modal loop, which lets the click below return. Without it the
                    // test would hang there.
                    QTest::mouseClick(promo_->Button1, Qt::LeftButton); // "OK"
                }
            });
            clickWindowAt(about_.get(), pos);
            // On a missed click no inner loop is started; by the end of this call the queued timer
            // has run at the latest, so it cannot fire later and disturb the readings that follow.
            QCoreApplication::processEvents();
            aboutOpenAfter = about_->isVisible();
            aboutModalAfter = QApplication::activeModalWidget() == about_.get();
        });
        QCOMPARE(promoShown, opensPromo);
        QCOMPARE(promoOverAbout, opensPromo);
        QVERIFY(!promo_->isVisible());
        // "OK" (or the missed click) returns to the about window, still modal.
        QVERIFY(aboutOpenAfter);
        QVERIFY(aboutModalAfter);
    }

    // --- position memory -----------------------------------------------------------------

    void reappearWhereLeft_data() {
        QTest::addColumn<bool>("isAbout");
        QTest::newRow("about") << true;
        QTest::newRow("promo") << false;
    }
    void reappearWhereLeft() {
        QFETCH(bool, isAbout);
        QDialog* w = isAbout ? static_cast<QDialog*>(about_.get()) : promo_.get();
        QRect first;
        QPoint moved;
        execWith(w, [&] {
            first = w->geometry();
            // Both pos() and move() include the window frame, so the two can be compared directly
            // later. The steps differ in size and sign, so swapped axes or a fresh centring would
            // show: (300, 200) becomes (243, 231).
            moved = w->pos() + QPoint(-57, 31);
            w->move(moved);
            w->close();
        });
        QVERIFY(!w->isVisible());
        // Centred on the screen at the first showing (within rounding of odd sizes).
        const QPoint delta = first.center() - screenCentre();
        QVERIFY2(qAbs(delta.x()) <= 1 && qAbs(delta.y()) <= 1,
                 qPrintable(QStringLiteral("off centre by %1,%2").arg(delta.x()).arg(delta.y())));
        QPoint second;
        // A third showing guards against drift: a position saved without the frame but restored
        // with it would shift the window a little further each time.
        QPoint third;
        execWith(w, [&] {
            second = w->pos();
            w->close();
        });
        execWith(w, [&] {
            third = w->pos();
            w->close();
        });
        QCOMPARE(second, moved);
        QCOMPARE(third, moved);
    }
};

// Supplies main() with a QApplication and runs the private slots of the class. The include after
// it brings in the moc output, needed because a class with Q_OBJECT is defined in this source file
// itself.
QTEST_MAIN(TestInfoWindows)
#include "test_infowindows.moc"

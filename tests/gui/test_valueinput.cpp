// The widgets for exact values on their own: the typed read-out (what it takes, Enter,
// Escape, leaving, refusal), the slider's Shift steps (drag and keys), and the colour
// swatch's picture.

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QtTest>

#include <limits>
#include <optional>

#include "app/widgets/colourswatch.h"
#include "app/widgets/scrollbar.h"
#include "app/widgets/valuebox.h"
#include "scrollbarpart.h"

namespace {

/// A read-out as the window has one: the box, and a receiver that clamps what is typed
/// into [low, high] and shows it as the program does (only when it changed).
struct Readout {
    QWidget window;
    ValueBox* box = new ValueBox(&window);
    QLineEdit* other = new QLineEdit(&window); ///< somewhere else to put the focus
    qint64 value = 50;
    QList<qint64> entered;
    QStringList refusals;

    Readout(qint64 low = 0, qint64 high = 99) {
        box->setText(QStringLiteral("50%"));
        box->move(0, 0);
        other->move(0, 30);
        QObject::connect(box, &ValueBox::valueEntered, box, [this, low, high](qint64 v) {
            entered.append(v);
            const qint64 clamped = std::clamp(v, low, high);
            if (clamped != value) {
                value = clamped;
                box->setText(QString::number(value) + u'%');
            }
        });
        QObject::connect(box, &ValueBox::refused, box,
                         [this](const QString& message) { refusals.append(message); });
        window.show();
        window.activateWindow();
        active = QTest::qWaitForWindowActive(&window);
        box->setFocus();
    }
    bool active = false;
    /// Types text over the whole box, as a user who selected it.
    void type(const QString& text) {
        box->selectAll();
        QTest::keyClicks(box, text);
    }
};

} // namespace

class ValueInputTest : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void enterAndLeaving_data();
    void enterAndLeaving();
    void escapeBringsTheShownTextBack();
    void refusalOnEnterKeepsTheTextToMend();
    void refusalOnLeavingBringsTheShownTextBack();
    void focusToAnotherWindowIsNoLeaving();
    void shiftDragMovesOneUnitPerPixel();
    void shiftDragOnAnInvertedBarAndShiftLetGo();
    void shiftTrackClickAndKeysMoveOneUnit_data();
    void shiftTrackClickAndKeysMoveOneUnit();
    void swatchShowsItsColour();
};

void ValueInputTest::parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<qint64>>("value");
    using V = std::optional<qint64>;
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    QTest::newRow("plain") << "80" << V(80);
    QTest::newRow("read-out percent") << "30%" << V(30);
    QTest::newRow("signed read-out") << "+10%" << V(10);
    QTest::newRow("negative") << "-5%" << V(-5);
    QTest::newRow("spaces around and before %") << "  42 % " << V(42);
    QTest::newRow("leading zeros") << "007" << V(7);
    QTest::newRow("beyond 64 bits") << "99999999999999999999999" << V(kMax);
    QTest::newRow("beyond 64 bits negative") << "-99999999999999999999999" << V(-kMax);
    QTest::newRow("empty") << "" << V();
    QTest::newRow("sign alone") << "-" << V();
    QTest::newRow("percent alone") << "%" << V();
    QTest::newRow("letters") << "abc" << V();
    QTest::newRow("trailing letter") << "12a" << V();
    QTest::newRow("decimal point") << "12.5" << V();
    QTest::newRow("two signs") << "+-3" << V();
    QTest::newRow("space inside") << "1 2" << V();
    QTest::newRow("percent first") << "%12" << V();
    QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("\u0661\u0662") << V();
}

void ValueInputTest::parse() {
    QFETCH(QString, text);
    QFETCH(std::optional<qint64>, value);
    QCOMPARE(ValueBox::parse(text), value);
}

// Enter and leaving the box hand the typed number on; the receiver's clamped value is
// what the box then shows. A text left as shown is not handed on.
void ValueInputTest::enterAndLeaving_data() {
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<qint64>>("entered");
    QTest::addColumn<QString>("shown");
    using L = QList<qint64>;
    for (const bool enter : {true, false}) {
        const char* how = enter ? "Enter" : "Tab";
        QTest::addRow("%s, in range", how) << enter << "70" << L{70} << "70%";
        QTest::addRow("%s, above the range", how) << enter << "500" << L{500} << "99%";
        QTest::addRow("%s, below the range", how) << enter << "-3" << L{-3} << "0%";
        QTest::addRow("%s, the value there", how) << enter << " 50 " << L{50} << "50%";
        QTest::addRow("%s, untouched", how) << enter << QString() << L{} << "50%";
    }
}

void ValueInputTest::enterAndLeaving() {
    QFETCH(bool, byEnter);
    QFETCH(QString, typed);
    QFETCH(QList<qint64>, entered);
    QFETCH(QString, shown);
    Readout r;
    QVERIFY(r.active);
    if (!typed.isEmpty()) {
        r.type(typed);
    }
    if (byEnter) {
        QTest::keyClick(r.box, Qt::Key_Return);
        QVERIFY(r.box->hasFocus());
    } else {
        QTest::keyClick(r.box, Qt::Key_Tab);
        QVERIFY(r.other->hasFocus());
    }
    QCOMPARE(r.entered, entered);
    QCOMPARE(r.box->text(), shown);
    QCOMPARE(r.box->shownText(), shown);
    QVERIFY(!r.box->isModified());
    QVERIFY(r.refusals.isEmpty());
    // Enter again, or leaving again, hands nothing more on.
    QTest::keyClick(r.box, Qt::Key_Enter);
    QCOMPARE(r.entered, entered);
}

void ValueInputTest::escapeBringsTheShownTextBack() {
    Readout r;
    QVERIFY(r.active);
    r.type(QStringLiteral("12"));
    QTest::keyClick(r.box, Qt::Key_Escape);
    QCOMPARE(r.box->text(), QStringLiteral("50%"));
    QVERIFY(r.entered.isEmpty());
    // Nothing left to hand on when the box is left afterwards.
    r.other->setFocus(Qt::TabFocusReason);
    QVERIFY(r.entered.isEmpty());
    // The program's later text is what Escape brings back then.
    r.box->setFocus();
    r.box->setText(QStringLiteral("60%"));
    r.type(QStringLiteral("1"));
    QTest::keyClick(r.box, Qt::Key_Escape);
    QCOMPARE(r.box->text(), QStringLiteral("60%"));
}

void ValueInputTest::refusalOnEnterKeepsTheTextToMend() {
    Readout r;
    QVERIFY(r.active);
    const QColor normal = r.box->palette().color(QPalette::Text);
    r.type(QStringLiteral("7x"));
    QTest::keyClick(r.box, Qt::Key_Return);
    QVERIFY(r.entered.isEmpty());
    QCOMPARE(r.refusals,
             QStringList{QStringLiteral("\"7x\" is not a whole number; the value stays 50%")});
    QCOMPARE(r.box->text(), QStringLiteral("7x"));
    QVERIFY(r.box->isRefused());
    QVERIFY(r.box->palette().color(QPalette::Text) != normal);
    // Mending it takes away the refused look; Enter then hands the number on.
    QVERIFY(!r.box->hasSelectedText()); // the refused colour shows
    QTest::keyClick(r.box, Qt::Key_Backspace);
    QVERIFY(!r.box->isRefused());
    QCOMPARE(r.box->palette().color(QPalette::Text), normal);
    QTest::keyClick(r.box, Qt::Key_Return);
    QCOMPARE(r.entered, QList<qint64>{7});
    QCOMPARE(r.box->text(), QStringLiteral("7%"));
    QCOMPARE(r.refusals.size(), 1);
}

void ValueInputTest::refusalOnLeavingBringsTheShownTextBack() {
    Readout r;
    QVERIFY(r.active);
    const QColor normal = r.box->palette().color(QPalette::Text);
    r.type(QStringLiteral("wide"));
    QTest::keyClick(r.box, Qt::Key_Tab);
    QVERIFY(r.entered.isEmpty());
    QCOMPARE(r.refusals.size(), 1);
    QCOMPARE(r.box->text(), QStringLiteral("50%"));
    QVERIFY(!r.box->isRefused());
    QCOMPARE(r.box->palette().color(QPalette::Text), normal);
    // A refused text on Enter that is then left goes the same way.
    r.box->setFocus();
    r.type(QStringLiteral("?"));
    QTest::keyClick(r.box, Qt::Key_Return);
    QVERIFY(r.box->isRefused());
    r.other->setFocus(Qt::MouseFocusReason);
    QCOMPARE(r.box->text(), QStringLiteral("50%"));
    QVERIFY(!r.box->isRefused());
    QCOMPARE(r.refusals.size(), 3);
    QVERIFY(r.entered.isEmpty());
}

// Another window taking the focus, or the box's context menu, is no leaving: the typing
// waits for the user's return.
void ValueInputTest::focusToAnotherWindowIsNoLeaving() {
    Readout r;
    QVERIFY(r.active);
    r.type(QStringLiteral("33"));
    for (const Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(r.box, &out);
        QVERIFY(r.entered.isEmpty());
        QCOMPARE(r.box->text(), QStringLiteral("33"));
    }
    QTest::keyClick(r.box, Qt::Key_Return);
    QCOMPARE(r.entered, QList<qint64>{33});
}

// A drag with Shift held moves one unit per pixel, from where the thumb stood: on a
// 129-pixel slider of 191 values a plain drag of 10 pixels moves it by many more.
void ValueInputTest::shiftDragMovesOneUnitPerPixel() {
    QWidget window;
    auto* bar = new ScrollBar(Qt::Horizontal, &window);
    bar->setGeometry(0, 0, 129, 13);
    bar->SetParams(80, 10, 200);
    window.show();
    QList<int> seen;
    connect(bar, &QScrollBar::valueChanged, bar, [&seen](int v) { seen.append(v); });
    const QPoint grip = scrollBarPart(bar, QStyle::SC_ScrollBarSlider).center();
    sendMouse(bar, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::ShiftModifier);
    QVERIFY(bar->isSliderDown());
    for (int dx = 1; dx <= 10; ++dx) {
        sendMouse(bar, QEvent::MouseMove, grip + QPoint(dx, 0), Qt::LeftButton, Qt::ShiftModifier);
    }
    QCOMPARE(bar->value(), 90);
    QCOMPARE(seen, (QList<int>{81, 82, 83, 84, 85, 86, 87, 88, 89, 90}));
    // Back past the start and beyond the minimum: clamped, one unit a pixel all the way.
    sendMouse(bar, QEvent::MouseMove, grip + QPoint(-3, 0), Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(bar->value(), 77);
    sendMouse(bar, QEvent::MouseMove, grip + QPoint(-120, 0), Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(bar->value(), 10);
    sendMouse(bar, QEvent::MouseButtonRelease, grip + QPoint(-120, 0), Qt::NoButton,
              Qt::ShiftModifier);
    QVERIFY(!bar->isSliderDown());
    QCOMPARE(bar->value(), 10);

    // The same drag without Shift follows the pointer, far more than a unit a pixel.
    bar->SetParams(80, 10, 200);
    const QPoint plainGrip = scrollBarPart(bar, QStyle::SC_ScrollBarSlider).center();
    sendMouse(bar, QEvent::MouseButtonPress, plainGrip, Qt::LeftButton, Qt::NoModifier);
    sendMouse(bar, QEvent::MouseMove, plainGrip + QPoint(10, 0), Qt::LeftButton, Qt::NoModifier);
    sendMouse(bar, QEvent::MouseButtonRelease, plainGrip + QPoint(10, 0), Qt::NoButton,
              Qt::NoModifier);
    QVERIFY2(bar->value() > 90, qPrintable(QString::number(bar->value())));
}

// Shift taken in the middle of a drag starts the fine steps from where the thumb is; let
// go, the thumb follows the pointer again. A bar with its minimum at the other end moves
// toward the maximum where the pointer moves toward it.
void ValueInputTest::shiftDragOnAnInvertedBarAndShiftLetGo() {
    QWidget window;
    auto* bar = new ScrollBar(Qt::Vertical, &window);
    bar->setGeometry(0, 0, 14, 200);
    bar->SetParams(0, -99, 99);
    window.show();
    const QPoint grip = scrollBarPart(bar, QStyle::SC_ScrollBarSlider).center();
    sendMouse(bar, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::NoModifier);
    sendMouse(bar, QEvent::MouseMove, grip + QPoint(0, 20), Qt::LeftButton, Qt::NoModifier);
    const int followed = bar->value();
    QVERIFY2(followed > 0, qPrintable(QString::number(followed)));
    sendMouse(bar, QEvent::MouseMove, grip + QPoint(0, 25), Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(bar->value(), followed); // the fine drag starts here
    sendMouse(bar, QEvent::MouseMove, grip + QPoint(0, 29), Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(bar->value(), followed + 4);
    sendMouse(bar, QEvent::MouseMove, grip + QPoint(0, 40), Qt::LeftButton, Qt::NoModifier);
    QVERIFY2(bar->value() > followed + 4 + 11, qPrintable(QString::number(bar->value())));
    sendMouse(bar, QEvent::MouseButtonRelease, grip + QPoint(0, 40), Qt::NoButton, Qt::NoModifier);

    bar->setInvertedAppearance(true);
    bar->SetParams(0, -99, 99);
    const QPoint invertedGrip = scrollBarPart(bar, QStyle::SC_ScrollBarSlider).center();
    sendMouse(bar, QEvent::MouseButtonPress, invertedGrip, Qt::LeftButton, Qt::ShiftModifier);
    sendMouse(bar, QEvent::MouseMove, invertedGrip + QPoint(0, 6), Qt::LeftButton,
              Qt::ShiftModifier);
    QCOMPARE(bar->value(), -6);
    sendMouse(bar, QEvent::MouseButtonRelease, invertedGrip + QPoint(0, 6), Qt::NoButton,
              Qt::ShiftModifier);
}

void ValueInputTest::shiftTrackClickAndKeysMoveOneUnit_data() {
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("key"); // 0: a click in the track beyond the thumb
    QTest::addColumn<int>("moved");
    const int h = Qt::Horizontal;
    const int v = Qt::Vertical;
    QTest::newRow("track, horizontal") << h << 0 << 1;
    QTest::newRow("track, vertical") << v << 0 << 1;
    QTest::newRow("Right") << h << int(Qt::Key_Right) << 1;
    QTest::newRow("Left") << h << int(Qt::Key_Left) << -1;
    QTest::newRow("Up, horizontal") << h << int(Qt::Key_Up) << 1;
    QTest::newRow("Down, horizontal") << h << int(Qt::Key_Down) << -1;
    QTest::newRow("Page Up, horizontal") << h << int(Qt::Key_PageUp) << 1;
    // The vertical slider's minimum is at the top, where Up goes.
    QTest::newRow("Up, vertical") << v << int(Qt::Key_Up) << -1;
    QTest::newRow("Down, vertical") << v << int(Qt::Key_Down) << 1;
}

void ValueInputTest::shiftTrackClickAndKeysMoveOneUnit() {
    QFETCH(int, orientation);
    QFETCH(int, key);
    QFETCH(int, moved);
    QWidget window;
    auto* bar = new ScrollBar(Qt::Orientation(orientation), &window);
    bar->setGeometry(0, 0, orientation == Qt::Horizontal ? 129 : 14,
                     orientation == Qt::Horizontal ? 13 : 129);
    bar->SetParams(20, 10, 200);
    window.show();
    if (key == 0) {
        // Beyond the thumb toward the maximum, far from it: some styles take a Shift
        // click there as a jump to the pointer.
        const QRect page = scrollBarPart(bar, QStyle::SC_ScrollBarAddPage);
        const QPoint at = orientation == Qt::Horizontal
                              ? QPoint(page.right() - 2, page.center().y())
                              : QPoint(page.center().x(), page.bottom() - 2);
        sendMouse(bar, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::ShiftModifier);
        sendMouse(bar, QEvent::MouseButtonRelease, at, Qt::NoButton, Qt::ShiftModifier);
    } else {
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key(key), Qt::ShiftModifier);
    }
    QCOMPARE(bar->value() - 20, moved);
}

void ValueInputTest::swatchShowsItsColour() {
    QWidget window;
    auto* swatch = new ColourSwatch(&window);
    swatch->setGeometry(0, 0, 13, 13);
    swatch->setColour(QColor(10, 200, 30, 40)); // alpha is no part of a design's colour
    window.show();
    QCOMPARE(swatch->colour(), QColor(10, 200, 30));
    const QImage shown = swatch->grab().toImage();
    QCOMPARE(shown.pixel(6, 6), QColor(10, 200, 30).rgb());
    QCOMPARE(shown.pixel(0, 0), swatch->palette().color(QPalette::Shadow).rgb());
    QSignalSpy clicks(swatch, &QAbstractButton::clicked);
    QTest::mouseClick(swatch, Qt::LeftButton);
    swatch->setFocus();
    QTest::keyClick(swatch, Qt::Key_Space);
    QCOMPARE(clicks.size(), 2);
    // Disabled, the colour shows faded into the window's background.
    swatch->setEnabled(false);
    const QColor back = swatch->palette().color(QPalette::Window);
    QCOMPARE(swatch->grab().toImage().pixel(6, 6),
             QColor((10 + back.red()) / 2, (200 + back.green()) / 2, (30 + back.blue()) / 2).rgb());
}

QTEST_MAIN(ValueInputTest)
#include "test_valueinput.moc"

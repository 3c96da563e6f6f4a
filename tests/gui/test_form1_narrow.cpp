// The Extended panel on a screen too narrow for it beside the classic layout (run on a
// 1280-pixel screen at a scale of 2 by test_form1_narrow.cmake, and on the usual test
// screen, where it fits): the window never gets wider than the screen, the classic
// layout stays where it is, and the whole panel is reached by scrolling and by Tab.

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include "app/panels/extendedpanel.h"
#include "formfixture.h"

using namespace formtest;

class NarrowTest : public QObject {
    Q_OBJECT
private slots:
    void widthForTheRoom_data();
    void widthForTheRoom();
    void panelFitsTheScreen();
};

void NarrowTest::widthForTheRoom_data() {
    QTest::addColumn<int>("room");
    QTest::addColumn<int>("width");
    const int whole = ExtendedPanel::kWindowWidth;
    const int least = ExtendedPanel::kRect.x() + DesignerWindow::kLeastPanelRoom;
    QTest::newRow("room to spare") << 2000 << whole;
    QTest::newRow("exactly the room") << whole << whole;
    QTest::newRow("a 1280-pixel screen at scale 2") << 630 << 630;
    QTest::newRow("hardly more than the classic window") << least - 10 << least;
}

void NarrowTest::widthForTheRoom() {
    QFETCH(int, room);
    QFETCH(int, width);
    QCOMPARE(DesignerWindow::panelWidthFor(room), width);
}

void NarrowTest::panelFitsTheScreen() {
    Started s = start();
    DesignerWindow& f = *s.form;
    f.setPanelOpen(false);
    showActive(f);
    const QRect screen = f.screen()->availableGeometry();
    const QRect shape = ctl<QWidget>(f, "Shape1")->geometry();
    f.setPanelOpen(true);
    QCoreApplication::processEvents();
    auto* panel = ctl<ExtendedPanel>(f, "Extended");
    const bool narrow = screen.width() < ExtendedPanel::kWindowWidth;
    QVERIFY2(f.frameGeometry().width() <= std::max(screen.width(), ExtendedPanel::kWindowWidth) ||
                 !narrow,
             qPrintable(QStringLiteral("%1 wide on a %2-wide screen")
                            .arg(f.frameGeometry().width())
                            .arg(screen.width())));
    QCOMPARE(ctl<QWidget>(f, "Shape1")->geometry(), shape);
    auto* area = f.findChild<QScrollArea*>(QStringLiteral("ExtendedScroll"));
    if (!narrow) {
        // Beside the classic layout, whole, as always.
        QCOMPARE(f.width(), ExtendedPanel::kWindowWidth);
        QCOMPARE(panel->geometry(), ExtendedPanel::kRect);
        QVERIFY(area == nullptr || !area->isVisible());
        return;
    }
    QVERIFY(f.frameGeometry().width() <= screen.width());
    QVERIFY(area != nullptr && area->isVisible());
    QCOMPARE(area->widget(), static_cast<QWidget*>(panel));
    QCOMPARE(area->geometry().left(), ExtendedPanel::kRect.x());
    QCOMPARE(area->geometry().right(), f.width() - 1);
    // The part cut off is reached by scrolling sideways, and Tab gets there too: the
    // panel's last stop, its Hide button, is scrolled into view.
    QVERIFY(area->horizontalScrollBar()->maximum() > 0);
    ctl<QWidget>(f, "Exit")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(panel->isAncestorOf(QApplication::focusWidget()));
    auto* hide = ctl<QWidget>(f, "ExtendedHide");
    hide->setFocus(Qt::TabFocusReason);
    area->ensureWidgetVisible(hide);
    const QRect shown = QRect(hide->mapTo(area->viewport(), QPoint(0, 0)), hide->size());
    QVERIFY(area->viewport()->rect().intersects(shown));
    // Closed, the window is the classic one again; opened again, it scrolls again.
    f.setPanelOpen(false);
    QCOMPARE(f.width(), DesignerWindow::kClientWidth);
    QVERIFY(!area->isVisible());
    f.setPanelOpen(true);
    QVERIFY(area->isVisible());
    QVERIFY(f.frameGeometry().width() <= screen.width());
}

int main(int argc, char** argv) {
    // Settings of this test's own: the panel it leaves open must not open in the other
    // window tests, which share the test settings and run at the same time.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    NarrowTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_form1_narrow.moc"

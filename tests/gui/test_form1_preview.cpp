// The pressed preview (press area, routing of the mouse to the two shapes, release),
// the status message rule, the option controls, and the event mapping the handlers
// rely on (slider parameters in one step, the track bar's user-only notifications,
// check boxes on every change, hints).

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>
#include <QtTest>
#include <QWindow>

#include "app/widgets/hintcontroller.h"
#include "app/widgets/scrollbar.h"
#include "app/widgets/shapewidget.h"
#include "app/widgets/statusbar.h"
#include "app/widgets/trackbar.h"
#include "formfixture.h"

using namespace formtest;

namespace {

/// Shows the window so mouse events go through its platform window, which routes
/// them to the widget under the pointer and grabs the mouse for it, as on screen.
void showForMouse(DesignerWindow& f) {
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
}

void pressAt(DesignerWindow& f, QPoint window, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mousePress(f.windowHandle(), button, Qt::NoModifier, window);
}

void releaseAt(DesignerWindow& f, QPoint window, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseRelease(f.windowHandle(), button, Qt::NoModifier, window);
}

tessaly::ButtonDesign designOf(const DesignerWindow& f) {
    return f.state().design;
}

} // namespace

class PreviewTest : public QObject {
    Q_OBJECT
private slots:
    void pressArea_data();
    void pressArea();
    void stripOfShape2NeverPresses_data();
    void stripOfShape2NeverPresses();
    void releaseRestores_data();
    void releaseRestores();
    void secondPressDrawsNothing();
    void statusRule();
    void styleMessagesStayUnseen();
    void optionHandlers();
    void trackBarFollowsTheUserOnly();
    void setParams_data();
    void setParams();
    void checkBoxHandlerOnProgramChange();
    void hints();
};

// Points in window coordinates; the width and height of the button.
void PreviewTest::pressArea_data() {
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("pressed");
    // Shape1 at (128, 8): (73, 58) of the shape is (201, 66) of the window.
    QTest::newRow("80x50 first point") << QPoint(201, 66) << 80 << 50 << true;
    QTest::newRow("80x50 left of it") << QPoint(200, 66) << 80 << 50 << false;
    QTest::newRow("80x50 above it") << QPoint(201, 65) << 80 << 50 << false;
    QTest::newRow("80x50 last point") << QPoint(279, 114) << 80 << 50 << true;
    QTest::newRow("80x50 last button column") << QPoint(280, 114) << 80 << 50 << false;
    QTest::newRow("80x50 last button row") << QPoint(279, 115) << 80 << 50 << false;
    QTest::newRow("80x50 centre") << QPoint(240, 90) << 80 << 50 << true;
    QTest::newRow("81 wide: same area") << QPoint(279, 90) << 81 << 50 << true;
    QTest::newRow("81 wide: last two columns out") << QPoint(280, 90) << 81 << 50 << false;
    QTest::newRow("10x10 centre") << QPoint(240, 90) << 10 << 10 << true;
    QTest::newRow("10x10 edge") << QPoint(236, 86) << 10 << 10 << true;
    QTest::newRow("10x10 out") << QPoint(235, 90) << 10 << 10 << false;
    QTest::newRow("frame interior away from button") << QPoint(140, 20) << 80 << 50 << false;
}

void PreviewTest::pressArea() {
    QFETCH(QPoint, point);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, pressed);
    Started s = start();
    DesignerWindow& f = *s.form;
    apply(f, {QStringLiteral("ScrollBar1=%1").arg(width),
              QStringLiteral("ScrollBar2=%1").arg(height)});
    showForMouse(f);
    pressAt(f, point);
    QCOMPARE(f.state().render.pressedshown, pressed);
    const auto reference = coreRender(f, designOf(f), pressed);
    QCOMPARE(firstDifference(f.surface(), *reference, kPreview), QString());
    releaseAt(f, point);
    QVERIFY(!f.state().render.pressedshown);
}

// Only Shape2 covers x = 353 and y = 177; its press area never reaches there.
void PreviewTest::stripOfShape2NeverPresses_data() {
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    for (const QSize size : {QSize(200, 150), QSize(199, 149), QSize(80, 50)}) {
        for (const QPoint p :
             {QPoint(353, 90), QPoint(240, 177), QPoint(353, 177), QPoint(353, 9)}) {
            QTest::addRow("%dx%d at (%d, %d)", size.width(), size.height(), p.x(), p.y())
                << p << size.width() << size.height();
        }
    }
}

void PreviewTest::stripOfShape2NeverPresses() {
    QFETCH(QPoint, point);
    QFETCH(int, width);
    QFETCH(int, height);
    Started s = start();
    DesignerWindow& f = *s.form;
    f.state().design.buttonwidth = static_cast<uint32_t>(width);
    f.state().design.buttonheight = static_cast<uint32_t>(height);
    showForMouse(f);
    QSignalSpy onShape2(ctl<ShapeWidget>(f, "Shape2"), &ShapeWidget::mouseDown);
    pressAt(f, point);
    QCOMPARE(onShape2.size(), 1); // it really reached Shape2
    QVERIFY(!f.state().render.pressedshown);
    releaseAt(f, point);
}

// Qt grabs the mouse for the pressed shape with every button, so any release ends the
// pressed look, wherever the pointer is.
void PreviewTest::releaseRestores_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QPoint>("releasePoint");
    QTest::newRow("left, on the button") << Qt::LeftButton << QPoint(240, 90);
    QTest::newRow("left, outside the frame") << Qt::LeftButton << QPoint(10, 380);
    QTest::newRow("left, outside the window") << Qt::LeftButton << QPoint(600, 500);
    QTest::newRow("right, outside the frame") << Qt::RightButton << QPoint(10, 380);
    QTest::newRow("middle, outside the frame") << Qt::MiddleButton << QPoint(470, 10);
}

void PreviewTest::releaseRestores() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(QPoint, releasePoint);
    Started s = start();
    DesignerWindow& f = *s.form;
    showForMouse(f);
    pressAt(f, QPoint(240, 90), button);
    QVERIFY(f.state().render.pressedshown);
    const auto pressed = coreRender(f, designOf(f), true);
    QCOMPARE(firstDifference(f.surface(), *pressed, kPreview), QString());
    releaseAt(f, releasePoint, button);
    QVERIFY(!f.state().render.pressedshown);
    const auto normal = coreRender(f, designOf(f));
    QCOMPARE(firstDifference(f.surface(), *normal, kPreview), QString());
}

void PreviewTest::secondPressDrawsNothing() {
    Started s = start();
    DesignerWindow& f = *s.form;
    pressShape(f, "Shape1", QPoint(112, 82));
    QVERIFY(f.state().render.pressedshown);
    const auto pressed = coreRender(f, designOf(f), true);
    // A render now would show another colour; the second press must not render.
    f.state().design.red = 10;
    pressShape(f, "Shape1", QPoint(112, 82));
    QCOMPARE(firstDifference(f.surface(), *pressed, kPreview), QString());
    // Its release restores the normal look (of the design as it now is).
    releaseShape(f, "Shape1");
    QVERIFY(!f.state().render.pressedshown);
    const auto normal = coreRender(f, designOf(f));
    QCOMPARE(firstDifference(f.surface(), *normal, kPreview), QString());
    // A release without a pressed picture draws nothing.
    f.state().design.green = 10;
    releaseShape(f, "Shape1");
    QCOMPARE(firstDifference(f.surface(), *normal, kPreview), QString());
}

void PreviewTest::statusRule() {
    Started s = start();
    DesignerWindow& f = *s.form;
    ctl<StatusBar>(f, "StatusBar1")->setText(QStringLiteral("left alone"));
    ctl<ScrollBar>(f, "ScrollBar1")->setValue(90);
    QCOMPARE(f.state().design.buttonwidth, 90u);
    QCOMPARE(ctl<StatusBar>(f, "StatusBar1")->text(), QStringLiteral("left alone"));

    ctl<QCheckBox>(f, "messages")->setChecked(true);
    QVERIFY(f.state().options.showstatus);
    QCOMPARE(ctl<StatusBar>(f, "StatusBar1")->text(), QStringLiteral("StatusBar activated"));
    ctl<ScrollBar>(f, "ScrollBar1")->setValue(91);
    QCOMPARE(ctl<StatusBar>(f, "StatusBar1")->text(), QStringLiteral(" "));

    // Switching them off clears the bar; afterwards no handler writes to it.
    ctl<StatusBar>(f, "StatusBar1")->setText(QStringLiteral("before"));
    ctl<QCheckBox>(f, "messages")->setChecked(false);
    QVERIFY(!f.state().options.showstatus);
    QCOMPARE(ctl<StatusBar>(f, "StatusBar1")->text(), QStringLiteral(" "));
    ctl<StatusBar>(f, "StatusBar1")->setText(QStringLiteral("kept"));
    ctl<ScrollBar>(f, "ScrollBar1")->setValue(92);
    ctl<QCheckBox>(f, "pressedbutton")->setChecked(true);
    ctl<QCheckBox>(f, "CheckBox1")->setChecked(true);
    ctl<QRadioButton>(f, "btntxt")->setChecked(true);
    ctl<QRadioButton>(f, "Button")->setChecked(true);
    QCOMPARE(ctl<StatusBar>(f, "StatusBar1")->text(), QStringLiteral("kept"));
}

void PreviewTest::styleMessagesStayUnseen() {
    Started s = start(optionsBytes(0, 1, 0, 0));
    DesignerWindow& f = *s.form;
    ctl<StatusBar>(f, "StatusBar1")->setText(QStringLiteral("visible"));
    struct Case {
        QCheckBox* box;
        const char* on;
        const char* off;
    };
    for (const Case& c :
         {Case{ctl<QCheckBox>(f, "CheckBox2"), "Underline selected", "Underline deselected"},
          Case{ctl<QCheckBox>(f, "CheckBox3"), "Italic selected", "Italic deselected"},
          Case{ctl<QCheckBox>(f, "CheckBox4"), "Bold selected", "Bold deselected"}}) {
        c.box->setChecked(true);
        QCOMPARE(ctl<StatusBar>(f, "StatusBar1")->simpleText(), QString::fromLatin1(c.on));
        c.box->setChecked(false);
        QCOMPARE(ctl<StatusBar>(f, "StatusBar1")->simpleText(), QString::fromLatin1(c.off));
        QCOMPARE(ctl<StatusBar>(f, "StatusBar1")->text(), QStringLiteral("visible"));
    }
}

void PreviewTest::optionHandlers() {
    Started s = start(optionsBytes(0, 1, 0, 0));
    DesignerWindow& f = *s.form;
    struct Case {
        QCheckBox* box;
        bool tessaly::Options::*option;
    };
    for (const Case& c :
         {Case{ctl<QCheckBox>(f, "pressedbutton"), &tessaly::Options::exportpressed},
          Case{ctl<QCheckBox>(f, "CheckBox1"), &tessaly::Options::progressive}}) {
        for (const bool on : {true, false}) {
            ctl<StatusBar>(f, "StatusBar1")->setText(QStringLiteral("x"));
            c.box->setChecked(on);
            QCOMPARE(f.state().options.*c.option, on);
            QCOMPARE(ctl<StatusBar>(f, "StatusBar1")->text(), QStringLiteral(" "));
        }
    }
}

void PreviewTest::trackBarFollowsTheUserOnly() {
    Started s = start(optionsBytes(0, 1, 0, 0));
    DesignerWindow& f = *s.form;
    showForMouse(f);
    // From the program: nothing runs.
    ctl<StatusBar>(f, "StatusBar1")->setText(QStringLiteral("x"));
    ctl<TrackBar>(f, "TrackBar1")->setValue(30);
    QCOMPARE(f.state().options.compression, 0);
    QCOMPARE(ctl<StatusBar>(f, "StatusBar1")->text(), QStringLiteral("x"));
    // Keys: one step per arrow, two per page key.
    QTest::keyClick(ctl<TrackBar>(f, "TrackBar1"), Qt::Key_Right);
    QCOMPARE(f.state().options.compression, 31);
    QCOMPARE(ctl<StatusBar>(f, "StatusBar1")->text(), QStringLiteral(" "));
    // Page Down raises the level, as Right does (Page Up lowers it, as Left does).
    QTest::keyClick(ctl<TrackBar>(f, "TrackBar1"), Qt::Key_PageDown);
    QCOMPARE(f.state().options.compression, 33);
    QTest::keyClick(ctl<TrackBar>(f, "TrackBar1"), Qt::Key_End);
    QCOMPARE(f.state().options.compression, 100);
    // At the end an arrow changes nothing, yet the handler runs.
    ctl<StatusBar>(f, "StatusBar1")->setText(QStringLiteral("x"));
    QTest::keyClick(ctl<TrackBar>(f, "TrackBar1"), Qt::Key_Right);
    QCOMPARE(ctl<StatusBar>(f, "StatusBar1")->text(), QStringLiteral(" "));
    QCOMPARE(f.state().options.compression, 100);

    // A drag that ends where it began still ends with a notification.
    QStyleOptionSlider opt;
    opt.initFrom(ctl<TrackBar>(f, "TrackBar1"));
    opt.orientation = Qt::Horizontal;
    opt.minimum = ctl<TrackBar>(f, "TrackBar1")->minimum();
    opt.maximum = ctl<TrackBar>(f, "TrackBar1")->maximum();
    opt.sliderPosition = ctl<TrackBar>(f, "TrackBar1")->value();
    opt.sliderValue = ctl<TrackBar>(f, "TrackBar1")->value();
    opt.tickPosition = ctl<TrackBar>(f, "TrackBar1")->tickPosition();
    const QRect handle = ctl<TrackBar>(f, "TrackBar1")
                             ->style()
                             ->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle,
                                              ctl<TrackBar>(f, "TrackBar1"));
    ctl<StatusBar>(f, "StatusBar1")->setText(QStringLiteral("x"));
    QTest::mousePress(ctl<TrackBar>(f, "TrackBar1"), Qt::LeftButton, Qt::NoModifier,
                      handle.center());
    QTest::mouseRelease(ctl<TrackBar>(f, "TrackBar1"), Qt::LeftButton, Qt::NoModifier,
                        handle.center());
    QCOMPARE(ctl<StatusBar>(f, "StatusBar1")->text(), QStringLiteral(" "));
    QCOMPARE(f.state().options.compression, 100);
}

// SetParams: position and range in one step, at most one run of the handler.
void PreviewTest::setParams_data() {
    QTest::addColumn<int>("before");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("runs");
    QTest::newRow("unchanged") << 50 << qint64(50) << 10 << 200 << 50 << 0;
    QTest::newRow("changed") << 0 << qint64(80) << 10 << 200 << 80 << 1;
    // A narrower range alone would clamp 150 to 100 on the way; only the end counts.
    QTest::newRow("old position outside new range") << 150 << qint64(150) << 0 << 100 << 100 << 1;
    QTest::newRow("back to where it was") << 150 << qint64(150) << 0 << 255 << 150 << 0;
    QTest::newRow("clamped to the same") << 200 << qint64(250) << 10 << 200 << 200 << 0;
    QTest::newRow("clamped below") << 5 << qint64(-7) << 0 << 99 << 0 << 1;
    QTest::newRow("unsigned size beyond int")
        << 10 << qint64(4294967295LL) << 10 << 200 << 200 << 1;
}

void PreviewTest::setParams() {
    QFETCH(int, before);
    QFETCH(qint64, position);
    QFETCH(int, min);
    QFETCH(int, max);
    ScrollBar bar(Qt::Horizontal);
    bar.setRange(0, 255);
    bar.setValue(before);
    QSignalSpy spy(&bar, &QScrollBar::valueChanged);
    bar.SetParams(position, min, max);
    QTEST(bar.Position(), "after");
    QTEST(int(spy.size()), "runs");
    QCOMPARE(bar.minimum(), min);
    QCOMPARE(bar.maximum(), max);
    if (!spy.isEmpty()) {
        QCOMPARE(spy.first().first().toInt(), bar.Position());
    }
}

// The program checking a box runs its handler; so does unchecking it.
void PreviewTest::checkBoxHandlerOnProgramChange() {
    Started s = start();
    DesignerWindow& f = *s.form;
    ctl<QCheckBox>(f, "CheckBox4")->setChecked(true);
    QCOMPARE(int(f.state().design.fontbold), 1);
    ctl<QCheckBox>(f, "CheckBox4")->setChecked(false);
    QCOMPARE(int(f.state().design.fontbold), 0);
    // Clicking the checked radio button again runs nothing.
    ctl<QCheckBox>(f, "messages")->setChecked(true);
    ctl<StatusBar>(f, "StatusBar1")->setText(QStringLiteral("x"));
    ctl<QRadioButton>(f, "Button")->click();
    QCOMPARE(ctl<StatusBar>(f, "StatusBar1")->text(), QStringLiteral("x"));
}

void PreviewTest::hints() {
    Started s = start();
    DesignerWindow& f = *s.form;
    showForMouse(f);
    HintController* h = f.hints();
    QCOMPARE(HintController::hint(ctl<ShapeWidget>(f, "Shape1")),
             QStringLiteral("Press the button to see how it looks pressed"));
    QCOMPARE(HintController::hint(ctl<ShapeWidget>(f, "Shape2")),
             HintController::hint(ctl<ShapeWidget>(f, "Shape1")));
    QCOMPARE(HintController::hint(ctl<TrackBar>(f, "TrackBar1")),
             QStringLiteral("minimum Compression means maximum picture quality"));
    QCOMPARE(HintController::hint(ctl<QCheckBox>(f, "messages")),
             QStringLiteral("Switch StatusBar on/off"));
    QCOMPARE(HintController::hint(ctl<QCheckBox>(f, "pressedbutton")),
             QStringLiteral("Exorts two pictures when selected"));

    // Resting on the preview, away from the button: the long pause.
    QTest::mouseMove(f.windowHandle(), QPoint(140, 20));
    QCOMPARE(h->hintControl(), static_cast<QWidget*>(ctl<ShapeWidget>(f, "Shape1")));
    QCOMPARE(h->pendingDelayMs(), 500);
    h->showPending();
    QCOMPARE(h->shownControl(), static_cast<QWidget*>(ctl<ShapeWidget>(f, "Shape1")));
    // Within the same control nothing new is scheduled.
    QTest::mouseMove(f.windowHandle(), QPoint(150, 30));
    QCOMPARE(h->pendingDelayMs(), -1);
    // On to a neighbour while a hint shows: the short pause.
    QTest::mouseMove(f.windowHandle(), ctl<TrackBar>(f, "TrackBar1")->mapTo(&f, QPoint(50, 10)));
    QCOMPARE(h->hintControl(), static_cast<QWidget*>(ctl<TrackBar>(f, "TrackBar1")));
    QCOMPARE(h->pendingDelayMs(), 50);
    h->showPending();
    // A control without a hint hides it; the next one waits the long pause again.
    QTest::mouseMove(f.windowHandle(), ctl<QPushButton>(f, "Load")->mapTo(&f, QPoint(50, 10)));
    QCOMPARE(h->shownControl(), nullptr);
    QCOMPARE(h->pendingDelayMs(), -1);
    QTest::mouseMove(f.windowHandle(), ctl<QCheckBox>(f, "messages")->mapTo(&f, QPoint(10, 8)));
    QCOMPARE(h->pendingDelayMs(), 500);
    // A press cancels.
    QTest::mousePress(f.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      ctl<QCheckBox>(f, "messages")->mapTo(&f, QPoint(10, 8)));
    QCOMPARE(h->pendingDelayMs(), -1);
    QTest::mouseRelease(f.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                        ctl<QCheckBox>(f, "messages")->mapTo(&f, QPoint(10, 8)));
}

QTEST_MAIN(PreviewTest)
#include "test_form1_preview.moc"

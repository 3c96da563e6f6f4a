// Exact values in the designer window: a value typed into a slider's read-out (clamped to
// the slider's range, drawn at once, one undo step), Escape and a refused text changing
// nothing, Shift's one-unit steps of the sliders, and the colour swatches with the colour
// dialog's choice.

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QtTest>

#include "app/widgets/colourswatch.h"
#include "app/widgets/readout.h"
#include "app/widgets/valuebox.h"
#include "core/files/buttonfile.h"
#include "formfixture.h"
#include "scrollbarpart.h"

using namespace formtest;

namespace {

/// Types text over the whole read-out, as a user who selected it, and ends it with key
/// (Enter, Tab or Escape).
void typeInto(DesignerWindow& f, const char* box, const QString& text, Qt::Key key) {
    auto* edit = ctl<ValueBox>(f, box);
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, key);
}

/// The preview equals the core's render of the window's design.
QString previewDifference(DesignerWindow& f) {
    return firstDifference(f.surface(), *coreRender(f, f.state().design), kPreview);
}

} // namespace

class ValuesTest : public QObject {
    Q_OBJECT
private slots:
    void typedValue_data();
    void typedValue();
    void typedValuesAreStepsOfTheirOwn();
    void typedValueSetsAnUnclampedSharedField();
    void escapeAndRefusalChangeNothing_data();
    void escapeAndRefusalChangeNothing();
    void readoutsKeepTheirLook();
    void shiftDragAndKeysMoveOneUnit();
    void colourSwatches_data();
    void colourSwatches();
    void swatchesFollowTheDesign();
};

// Each read-out takes a typed value, clamped to its slider's range; the design, the
// slider and the read-out follow and the preview is drawn at once; undo gives back what
// was there.
void ValuesTest::typedValue_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("before");
    const int enter = Qt::Key_Return;
    const int tab = Qt::Key_Tab;
    const QStringList start{"buttonwidth=80", "buttonheight=50", "depth=8",  "red=150",
                            "light=70",       "textheight=36",   "textred=0"};
    QTest::newRow("width") << "Button"
                           << "Edit1"
                           << "120" << enter
                           << QStringList{"buttonwidth=120", "ScrollBar1=120", "Edit1=120"}
                           << start;
    QTest::newRow("width above the range, left by Tab")
        << "Button"
        << "Edit1"
        << "500" << tab << QStringList{"buttonwidth=200", "ScrollBar1=200", "Edit1=200"} << start;
    // The depth follows the typed height as it follows the slider.
    QTest::newRow("height") << "Button"
                            << "Edit2"
                            << "100" << enter
                            << QStringList{"buttonheight=100", "depth=15", "Edit2=100"} << start;
    QTest::newRow("depth percentage")
        << "Button"
        << "Edit3"
        << "45%" << enter << QStringList{"depth=11", "ScrollBar3=45", "Edit3=45%"} << start;
    QTest::newRow("depth below its start-up range")
        << "Button"
        << "Edit3"
        << "0" << enter << QStringList{"depth=0", "ScrollBar3=1", "Edit3=1%"} << start;
    QTest::newRow("red") << "Button"
                         << "Edit4"
                         << " 7 " << enter << QStringList{"red=7", "textred=0", "Edit4=7"} << start;
    QTest::newRow("light below the range")
        << "Button"
        << "Edit7"
        << "-4" << enter << QStringList{"light=0", "Edit7=0%"} << start;
    QTest::newRow("caption height in Text mode")
        << "Text"
        << "Edit2"
        << "300" << enter
        << QStringList{"textheight=250", "buttonheight=50", "ScrollBar2=250", "Edit2=250"} << start;
    QTest::newRow("caption red in Text mode")
        << "Text"
        << "Edit4"
        << "200" << enter << QStringList{"textred=200", "red=150", "Edit4=200"} << start;
    QTest::newRow("caption across")
        << "Button"
        << "Edit9"
        << "+25" << enter << QStringList{"texthorz=25", "ScrollBar8=25", "Edit9=+25%"}
        << QStringList{"texthorz=10", "Edit9=+10%"};
    QTest::newRow("caption down, below the range")
        << "Button"
        << "Edit10"
        << "-150%" << tab << QStringList{"textvert=-99", "ScrollBar9=-99", "Edit10=-99%"}
        << QStringList{"textvert=5", "Edit10=+5%"};
}

void ValuesTest::typedValue() {
    QFETCH(QString, mode);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QStringList, after);
    QFETCH(QStringList, before);
    Started s = start();
    DesignerWindow& f = *s.form;
    showActive(f);
    if (mode == "Text") {
        ctl<QRadioButton>(f, "btntxt")->setChecked(true);
    }
    const int steps = f.history().stack().count();
    typeInto(f, qPrintable(box), typed, Qt::Key(key));
    QCOMPARE(mismatches(f, after), QString());
    QCOMPARE(previewDifference(f), QString());
    QCOMPARE(f.history().stack().count(), steps + 1);
    f.history().stack().undo();
    QCOMPARE(mismatches(f, before), QString());
    QCOMPARE(valueOf(f, box), ctl<ValueBox>(f, qPrintable(box))->shownText());
    QCOMPARE(previewDifference(f), QString());
    QVERIFY(s.errors->texts.isEmpty());
}

// A typed value is never merged into the slider's steps around it, nor into the next
// typed value: each undo takes back one of them.
void ValuesTest::typedValuesAreStepsOfTheirOwn() {
    Started s = start();
    DesignerWindow& f = *s.form;
    showActive(f);
    auto* bar = ctl<ScrollBar>(f, "ScrollBar1");
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Right); // 81
    typeInto(f, "Edit1", "100", Qt::Key_Return);
    typeInto(f, "Edit1", "110", Qt::Key_Return);
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Right); // 111, within the burst of the typed value
    QCOMPARE(valueOf(f, "buttonwidth"), "111");
    const char* const undone[] = {"110", "100", "81", "80"};
    for (const char* width : undone) {
        f.history().stack().undo();
        QCOMPARE(valueOf(f, "buttonwidth"), width);
        QCOMPARE(valueOf(f, "Edit1"), width);
    }
}

// A shared slider's read-out shows its field unclamped (a file may hold a width the
// slider cannot reach); a typed value sets the field to what the slider allows even when
// the slider stands there already.
void ValuesTest::typedValueSetsAnUnclampedSharedField() {
    Started s = start();
    DesignerWindow& f = *s.form;
    showActive(f);
    tessaly::ButtonDesign wide = f.state().design;
    wide.buttonwidth = 300;
    const QString file = s.folder->path() + QStringLiteral("/wide.tl2");
    tessaly::ButtonFile::save(file.toStdString(), wide, true);
    f.openFile(file);
    QCOMPARE(mismatches(f, {"buttonwidth=300", "ScrollBar1=200", "Edit1=300"}), QString());
    typeInto(f, "Edit1", "250", Qt::Key_Return);
    QCOMPARE(mismatches(f, {"buttonwidth=200", "ScrollBar1=200", "Edit1=200"}), QString());
    QCOMPARE(previewDifference(f), QString());
    f.history().stack().undo();
    QCOMPARE(mismatches(f, {"buttonwidth=300", "Edit1=300"}), QString());
}

// Escape gives back the shown value; a text that is no whole number is refused with the
// box's refused look and a status message, whatever the status-message option. Neither
// changes the design or adds a step.
void ValuesTest::escapeAndRefusalChangeNothing_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("statusOn");
    QTest::addColumn<QString>("shownAfter"); // the box's text afterwards
    QTest::addColumn<QString>("status");
    const QString refused = "\"12.5\" is not a whole number; the value stays 80";
    QTest::newRow("Escape") << "120" << int(Qt::Key_Escape) << true << "80"
                            << "";
    QTest::newRow("refused on Enter, status messages off")
        << "12.5" << int(Qt::Key_Return) << false << "12.5" << refused;
    QTest::newRow("refused on Enter, status messages on")
        << "12.5" << int(Qt::Key_Return) << true << "12.5" << refused;
    QTest::newRow("refused on leaving") << "12.5" << int(Qt::Key_Tab) << true << "80" << refused;
}

void ValuesTest::escapeAndRefusalChangeNothing() {
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(bool, statusOn);
    QFETCH(QString, shownAfter);
    QFETCH(QString, status);
    Started s = start(optionsBytes(0, statusOn ? 1 : 0, 0, 0));
    DesignerWindow& f = *s.form;
    showActive(f);
    const tessaly::ButtonDesign before = f.state().design;
    const int steps = f.history().stack().count();
    const QString statusBefore = valueOf(f, "status");
    typeInto(f, "Edit1", typed, Qt::Key(key));
    QVERIFY(f.state().design == before);
    QCOMPARE(f.history().stack().count(), steps);
    QCOMPARE(valueOf(f, "Edit1"), shownAfter);
    QCOMPARE(ctl<ValueBox>(f, "Edit1")->isRefused(), shownAfter != "80");
    QCOMPARE(valueOf(f, "status"), status.isEmpty() ? statusBefore : status);
}

// The read-outs keep the look they had as read-only boxes: the small read-out font, the
// scroll-bar colour behind the text, their places; they are tab stops as before.
void ValuesTest::readoutsKeepTheirLook() {
    Started s = start();
    DesignerWindow& f = *s.form;
    for (const char* name :
         {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7", "Edit9", "Edit10"}) {
        auto* box = ctl<ValueBox>(f, name);
        QVERIFY2(!box->isReadOnly(), name);
        QCOMPARE(box->font().pixelSize(), 9);
        QCOMPARE(box->palette().color(QPalette::Base), Readout::background());
        QCOMPARE(box->size(), QSize(33, 19));
        QVERIFY2(box->focusPolicy() & Qt::TabFocus, name);
    }
}

// With Shift held a drag moves the width one unit per pixel, and the whole drag is one
// undo step; Shift with an arrow key moves one unit.
void ValuesTest::shiftDragAndKeysMoveOneUnit() {
    Started s = start();
    DesignerWindow& f = *s.form;
    showActive(f);
    auto* bar = ctl<ScrollBar>(f, "ScrollBar1");
    const int steps = f.history().stack().count();
    const QPoint grip = scrollBarPart(bar, QStyle::SC_ScrollBarSlider).center();
    sendMouse(bar, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::ShiftModifier);
    for (int dx = 1; dx <= 49; ++dx) {
        sendMouse(bar, QEvent::MouseMove, grip + QPoint(dx, 0), Qt::LeftButton, Qt::ShiftModifier);
    }
    sendMouse(bar, QEvent::MouseButtonRelease, grip + QPoint(49, 0), Qt::NoButton,
              Qt::ShiftModifier);
    QCOMPARE(mismatches(f, {"buttonwidth=129", "Edit1=129"}), QString());
    QCOMPARE(previewDifference(f), QString());
    QCOMPARE(f.history().stack().count(), steps + 1);
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(valueOf(f, "buttonwidth"), "128");
    f.history().stack().undo();
    f.history().stack().undo();
    QCOMPARE(valueOf(f, "buttonwidth"), "80");
}

// A swatch shows its colour and opens the colour dialog on it; the choice sets the
// colour's three fields as one undo step and draws at once. The sliders show it when
// they edit that colour in the edit mode; cancelling changes nothing.
void ValuesTest::colourSwatches_data() {
    QTest::addColumn<QString>("swatch");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QColor>("proposed");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("button, Button mode")
        << "ButtonColour"
        << "Button"
        << "Button colour" << QColor(150, 150, 150)
        << QStringList{"red=10",   "green=200",      "blue=30",   "textred=0", "ScrollBar4=10",
                       "Edit4=10", "ScrollBar5=200", "Edit5=200", "Edit6=30"};
    QTest::newRow("button, Text mode: the sliders keep the caption's")
        << "ButtonColour"
        << "Text"
        << "Button colour" << QColor(150, 150, 150)
        << QStringList{"red=10", "green=200", "blue=30", "ScrollBar4=0", "Edit4=0"};
    QTest::newRow("caption, Button mode: the sliders keep the button's")
        << "CaptionColour"
        << "Button"
        << "Caption colour" << QColor(0, 0, 0)
        << QStringList{"textred=10", "textgreen=200",  "textblue=30",
                       "red=150",    "ScrollBar4=150", "Edit4=150"};
    QTest::newRow("caption, Text mode")
        << "CaptionColour"
        << "Text"
        << "Caption colour" << QColor(0, 0, 0)
        << QStringList{"textred=10", "textgreen=200", "textblue=30", "ScrollBar4=10",
                       "Edit4=10",   "Edit5=200",     "Edit6=30"};
}

void ValuesTest::colourSwatches() {
    QFETCH(QString, swatch);
    QFETCH(QString, mode);
    QFETCH(QString, title);
    QFETCH(QColor, proposed);
    QFETCH(QStringList, after);
    Started s = start();
    DesignerWindow& f = *s.form;
    showActive(f);
    if (mode == "Text") {
        ctl<QRadioButton>(f, "btntxt")->setChecked(true);
    }
    auto* button = ctl<ColourSwatch>(f, qPrintable(swatch));
    QCOMPARE(button->colour(), proposed);
    const tessaly::ButtonDesign before = f.state().design;
    const int steps = f.history().stack().count();
    // Cancelled: nothing changes.
    s.dialogs->colourAnswers.push_back(std::nullopt);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(s.dialogs->shownColours.size(), 1);
    QVERIFY(f.state().design == before);
    QCOMPARE(f.history().stack().count(), steps);

    s.dialogs->colourAnswers.push_back(QColor(10, 200, 30));
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    QCOMPARE(s.dialogs->shownColours.size(), 2);
    QCOMPARE(s.dialogs->shownColours.back().title, title);
    QCOMPARE(s.dialogs->shownColours.back().colour, proposed);
    QCOMPARE(mismatches(f, after), QString());
    QCOMPARE(button->colour(), QColor(10, 200, 30));
    QCOMPARE(previewDifference(f), QString());
    QCOMPARE(f.history().stack().count(), steps + 1);
    f.history().stack().undo();
    QVERIFY(f.state().design == before);
    QCOMPARE(button->colour(), proposed);
    QCOMPARE(previewDifference(f), QString());
}

// The swatches follow the colour however it changes (its sliders, an undo), and the
// caption's is enabled exactly while the caption is on.
void ValuesTest::swatchesFollowTheDesign() {
    Started s = start();
    DesignerWindow& f = *s.form;
    auto* buttonSwatch = ctl<ColourSwatch>(f, "ButtonColour");
    auto* captionSwatch = ctl<ColourSwatch>(f, "CaptionColour");
    apply(f, {"ScrollBar4=40"});
    QCOMPARE(buttonSwatch->colour(), QColor(40, 150, 150));
    apply(f, {"btntxt=1", "ScrollBar6=90"});
    QCOMPARE(captionSwatch->colour(), QColor(0, 0, 90));
    QCOMPARE(buttonSwatch->colour(), QColor(40, 150, 150));
    f.history().stack().undo();
    QCOMPARE(captionSwatch->colour(), QColor(0, 0, 0));
    QVERIFY(captionSwatch->isEnabled());
    apply(f, {"textbutton=0"});
    QVERIFY(!captionSwatch->isEnabled());
    QVERIFY(buttonSwatch->isEnabled());
    apply(f, {"textbutton=1"});
    QVERIFY(captionSwatch->isEnabled());
}

QTEST_MAIN(ValuesTest)
#include "test_form1_values.moc"

// Editing in the designer window: the two edit modes and the shared sliders, the depth
// derivation and its cap, the read-out forms, the caption switch, the caption box, the
// style boxes and the font dialog.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "app/widgets/scrollbar.h"
#include "app/widgets/statusbar.h"
#include "formfixture.h"

using namespace formtest;

namespace {

/// Sets a design field without rendering, so a later redraw would show; used to prove
/// that a handler does not redraw.
void poisonColour(DesignerWindow& f) {
    // Red starts at 150, so 3 is certain to change the picture if anything renders the design
    // after this direct write.
    f.state().design.red = 3;
}

} // namespace

// Each test starts its own window through the fixture, so no design, status text or queued dialog
// answer carries over from one test to the next. The usual check has two halves: named values are
// compared as text, and the preview is compared with a separate render of the same design, so a
// handler that stores a field but forgets to redraw fails too.
class EditingTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs a slot ending in _data with the test of the same name and runs the test once
    // for each row; the _data slot is not a test itself.
    void edits_data();
    void edits();
    void modeSwitchRedrawsNothing_data();
    void modeSwitchRedrawsNothing();
    void offsetSlidersWhileUpdating();
    void captionBox();
    void fontDialog();
    void fontDialogCancel();
    void fontSizeIsIgnored();
};

// Each row: the options (status messages on or off), the steps, the expected values.
// After the steps the preview must equal the core's render of the resulting design.
void EditingTest::edits_data() {
    // QFETCH looks the columns up by these names and types, so a change here must be made in
    // edits() as well.
    QTest::addColumn<bool>("statusOn");
    QTest::addColumn<QStringList>("steps");
    // An entry is name=value, where the name is a design field (depth), a control (Edit1), a
    // control's property (ScrollBar1.min) or a piece of window state (mode, updating).
    QTest::addColumn<QStringList>("expected");

    // The depth is the percentage of half the height: 50 at 30 % gives 7.5, rounded to 8. Half the
    // width is the upper limit, so width 10 brings it down to 5 while the percentage read-out
    // stays at 30%.
    QTest::newRow("width 10 caps the depth")
        << false << QStringList{"ScrollBar1=10"}
        << QStringList{"buttonwidth=10", "depth=5", "Edit1=10", "Edit3=30%"};
    // 150 at 99 % gives 74.25, so 74; the cap of 200 / 2 = 100 is not reached.
    QTest::newRow("200 x 150 at 99 %, then width 100")
        << false << QStringList{"ScrollBar1=200", "ScrollBar2=150", "ScrollBar3=99"}
        << QStringList{"depth=74", "Edit3=99%", "Edit2=150"};
    // The height and percentage still ask for 74, but half of the new width is 50. A width change
    // therefore has to derive the depth again, not just store the width.
    QTest::newRow("then width 100 caps to 50")
        << false
        << QStringList{"ScrollBar1=200", "ScrollBar2=150", "ScrollBar3=99", "ScrollBar1=100"}
        << QStringList{"depth=50", "Edit1=100"};
    QTest::newRow("height 10 at 30 % rounds 1.5 to 2")
        << false << QStringList{"ScrollBar2=10"} << QStringList{"depth=2", "Edit2=10"};
    // Together with the row for height 10 this fixes how halves round: 1.5 goes up to 2 and 12.5
    // goes down to 12, so to the even neighbour. Plain rounding up would give 13 here.
    QTest::newRow("height 50 at 50 % rounds 12.5 to 12")
        << false << QStringList{"ScrollBar3=50"} << QStringList{"depth=12", "Edit3=50%"};
    // 10 at 1 % gives 0.05, which rounds to 0; the depth has no lower limit of 1.
    QTest::newRow("depth 0 at 1 % of height 10")
        << false << QStringList{"ScrollBar2=10", "ScrollBar3=1"} << QStringList{"depth=0"};
    // The cleared status bar holds a single space, not an empty string, so the expected value ends
    // in a space.
    QTest::newRow("colour in Button mode")
        << true << QStringList{"ScrollBar4=20", "ScrollBar5=30", "ScrollBar6=255"}
        << QStringList{"red=20", "green=30", "blue=255", "Edit4=20", "Edit6=255", "status= "};
    QTest::newRow("light") << false << QStringList{"ScrollBar7=0"}
                           << QStringList{"light=0", "Edit7=0%"};
    // The shared sliders take over the text's width, height and colour together with its ranges: 2
    // to 100 and 2 to 250. Depth and light have no text counterpart and keep showing the button's
    // 30% and 70%. The updating flag must be down again at the end, since slider moves are ignored
    // while it is up.
    QTest::newRow("Text mode read-outs") << true << QStringList{"btntxt=1"}
                                         << QStringList{"mode=Text",
                                                        "ScrollBar1=10",
                                                        "ScrollBar1.min=2",
                                                        "ScrollBar1.max=100",
                                                        "ScrollBar2=36",
                                                        "ScrollBar2.min=2",
                                                        "ScrollBar2.max=250",
                                                        "ScrollBar4=0",
                                                        "ScrollBar5=0",
                                                        "ScrollBar6=0",
                                                        "Edit1=10",
                                                        "Edit2=36",
                                                        "Edit4=0",
                                                        "Edit5=0",
                                                        "Edit6=0",
                                                        "Edit3=30%",
                                                        "Edit7=70%",
                                                        "status=Text adjustment selected",
                                                        "updating=0"};
    QTest::newRow("Text mode colour leaves the button colour")
        << false << QStringList{"btntxt=1", "ScrollBar4=200"}
        << QStringList{"textred=200", "red=150", "Edit4=200"};
    // The button's 80 x 50 is listed as well, to show that the same two sliders leave it alone in
    // this mode.
    QTest::newRow("Text mode sizes")
        << false << QStringList{"btntxt=1", "ScrollBar1=20", "ScrollBar2=100"}
        << QStringList{"textwidth=20",    "textheight=100", "buttonwidth=80",
                       "buttonheight=50", "Edit1=20",       "Edit2=100"};
    // The depth still comes from the button's height, not the text's: 50 at 60 % gives 15.
    QTest::newRow("Text mode depth and light edit the button")
        << false << QStringList{"btntxt=1", "ScrollBar3=60", "ScrollBar7=10"}
        << QStringList{"depth=15", "light=10", "Edit3=60%", "Edit7=10%"};
    // The 200 was stored as the text's red, so on return the slider must show the button's own 150
    // again and regain the button's width range.
    QTest::newRow("back to Button mode")
        << true << QStringList{"btntxt=1", "ScrollBar4=200", "Button=1"}
        << QStringList{"ScrollBar4=150",     "Edit4=150",
                       "ScrollBar1=80",      "ScrollBar1.min=10",
                       "ScrollBar1.max=200", "status=Button adjustment selected",
                       "updating=0"};
    QTest::newRow("offset read-outs: 0")
        << false << QStringList{"ScrollBar8=0", "ScrollBar9=0"}
        << QStringList{"Edit9=0%", "Edit10=0%", "texthorz=0", "textvert=0"};
    // A positive offset is shown with a plus sign, while 0 has no sign.
    QTest::newRow("offset read-outs: +25")
        << false << QStringList{"ScrollBar8=25", "ScrollBar9=25"}
        << QStringList{"Edit9=+25%", "Edit10=+25%", "texthorz=25"};
    QTest::newRow("offset read-outs: -99")
        << false << QStringList{"ScrollBar8=-99", "ScrollBar9=-99"}
        << QStringList{"Edit9=-99%", "Edit10=-99%", "textvert=-99"};
    // Without a caption there is nothing for Text mode to edit, so switching it off also goes back
    // to Button mode. The sliders reload the button's values, and every control listed with
    // .enabled=0 is disabled.
    QTest::newRow("caption off in Text mode") << true << QStringList{"btntxt=1", "textbutton=0"}
                                              << QStringList{"mode=Button",
                                                             "ScrollBar1=80",
                                                             "ScrollBar2=50",
                                                             "ScrollBar4=150",
                                                             "Edit1=80",
                                                             "buttontext=",
                                                             "Edit8=",
                                                             "status=Button adjustment selected",
                                                             "btntxt.enabled=0",
                                                             "Font.enabled=0",
                                                             "Edit8.enabled=0",
                                                             "ScrollBar8.enabled=0",
                                                             "ScrollBar9.enabled=0",
                                                             "Edit9.enabled=0",
                                                             "Edit10.enabled=0",
                                                             "CheckBox2.enabled=0",
                                                             "CheckBox3.enabled=0",
                                                             "CheckBox4.enabled=0"};
    // The window is already in Button mode, so no mode change is announced, unlike in the row
    // above.
    QTest::newRow("caption off in Button mode")
        << true << QStringList{"textbutton=0"} << QStringList{"mode=Button", "status= "};
    // The offset and its read-out keep the start value of 10 although the step asks for 50.
    QTest::newRow("offsets do nothing while the caption is off")
        << true << QStringList{"textbutton=0", "ScrollBar8=50"}
        << QStringList{"texthorz=10", "Edit9=+10%", "status= "};
    // The earlier "hello" is not remembered: switching off empties the caption, and switching on
    // puts in the default.
    QTest::newRow("caption on again starts from \"text\"")
        << false << QStringList{"Edit8=hello", "textbutton=0", "textbutton=1"}
        << QStringList{"buttontext=text", "Edit8=text",      "btntxt.enabled=1",
                       "Font.enabled=1",  "Edit8.enabled=1", "CheckBox2.enabled=1"};
    QTest::newRow("style boxes") << false
                                 << QStringList{"CheckBox2=1", "CheckBox3=1", "CheckBox4=1"}
                                 << QStringList{"fontunderline=1", "fontitalic=1", "fontbold=1"};
}

void EditingTest::edits() {
    QFETCH(bool, statusOn);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    // The second option is the one that turns status messages on.
    Started s = start(optionsBytes(0, statusOn ? 1 : 0, 0, 0));
    DesignerWindow& f = *s.form;
    // The steps run in list order, which matters: a mode switch decides what the sliders after it
    // edit.
    apply(f, steps);
    // The differences come back as text, so an empty string means a match and a failing row prints
    // what was wrong.
    QCOMPARE(mismatches(f, expected), QString());
    const auto reference = coreRender(f, f.state().design);
    QCOMPARE(firstDifference(f.surface(), *reference, kPreview), QString());
}

// Switching modes moves sliders but renders nothing.
void EditingTest::modeSwitchRedrawsNothing_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("radio");
    QTest::newRow("to Text") << QStringList{} << "btntxt";
    QTest::newRow("to Button") << QStringList{"btntxt=1"} << "Button";
}

void EditingTest::modeSwitchRedrawsNothing() {
    QFETCH(QStringList, before);
    QFETCH(QString, radio);
    Started s = start();
    DesignerWindow& f = *s.form;
    apply(f, before);
    // Rendered before the colour is poisoned, this is the picture that must still be on screen
    // after the switch.
    const auto shown = coreRender(f, f.state().design);
    // Without this check a preview that was already stale could pass the final comparison for the
    // wrong reason.
    QCOMPARE(firstDifference(f.surface(), *shown, kPreview), QString());
    poisonColour(f);
    apply(f, {radio + "=1"});
    QCOMPARE(firstDifference(f.surface(), *shown, kPreview), QString());
}

// The offset sliders clear the status bar even while the program moves sliders, and then
// do nothing; the other sliders do nothing at all then.
void EditingTest::offsetSlidersWhileUpdating() {
    Started s = start(optionsBytes(0, 1, 0, 0));
    DesignerWindow& f = *s.form;
    // Raising the flag by hand puts the handlers in the state they meet while the program itself
    // moves sliders.
    f.state().updating = true;
    ctl<StatusBar>(f, "StatusBar1")->setText(QStringLiteral("x"));
    ctl<ScrollBar>(f, "ScrollBar1")->setValue(120);
    ctl<ScrollBar>(f, "ScrollBar3")->setValue(60);
    // Had the handlers run, the width would be 120 and the depth 15 (50 at 60 %), and the marker
    // "x" might be gone.
    QCOMPARE(mismatches(f, {"buttonwidth=80", "depth=8", "Edit1=80", "status=x"}), QString());
    ctl<ScrollBar>(f, "ScrollBar8")->setValue(40);
    QCOMPARE(mismatches(f, {"texthorz=10", "Edit9=+10%", "status= "}), QString());
    // A fresh marker is needed because the first offset slider has already cleared the bar;
    // otherwise the second one's clearing would not show.
    ctl<StatusBar>(f, "StatusBar1")->setText(QStringLiteral("y"));
    ctl<ScrollBar>(f, "ScrollBar9")->setValue(40);
    QCOMPARE(mismatches(f, {"textvert=5", "Edit10=+5%", "status= "}), QString());
    f.state().updating = false;
}

void EditingTest::captionBox() {
    Started s = start(optionsBytes(0, 1, 0, 0));
    DesignerWindow& f = *s.form;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    ctl<QLineEdit>(f, "Edit8")->setFocus();
    // With the whole text selected, the first key replaces the start-up caption instead of adding
    // to it.
    ctl<QLineEdit>(f, "Edit8")->selectAll();
    ctl<StatusBar>(f, "StatusBar1")->setText(QStringLiteral("x"));
    QTest::keyClick(ctl<QLineEdit>(f, "Edit8"), Qt::Key_B);
    // The character is passed along explicitly because keyClick derives its text from ASCII key
    // codes. In UTF-8 it takes two bytes, so the stored caption is three bytes long.
    QTest::sendKeyEvent(QTest::Click, ctl<QLineEdit>(f, "Edit8"), Qt::Key_Udiaeresis,
                        QStringLiteral("ü"), Qt::NoModifier);
    // Each key release stores the whole box (as UTF-8) and redraws.
    QCOMPARE(QByteArray::fromStdString(f.state().design.buttontext), QByteArray("b\xC3\xBC"));
    QCOMPARE(ctl<StatusBar>(f, "StatusBar1")->text(), QStringLiteral(" "));
    const auto reference = coreRender(f, f.state().design);
    QCOMPARE(firstDifference(f.surface(), *reference, kPreview), QString());

    // A change without a key release reaches the design at the next release, whatever key.
    ctl<QLineEdit>(f, "Edit8")->setText(QStringLiteral("pasted"));
    QCOMPARE(QByteArray::fromStdString(f.state().design.buttontext), QByteArray("b\xC3\xBC"));
    // Shift types nothing, so it must be the key release that carries the pasted text into the
    // design.
    QTest::keyClick(ctl<QLineEdit>(f, "Edit8"), Qt::Key_Shift);
    QCOMPARE(f.state().design.buttontext, std::string("pasted"));

    // A caption far beyond what is drawn is kept whole.
    const QString longText(300, QLatin1Char('w'));
    ctl<QLineEdit>(f, "Edit8")->setText(longText);
    QTest::keyClick(ctl<QLineEdit>(f, "Edit8"), Qt::Key_End);
    // The size counts bytes; "w" is one byte in UTF-8, so 300 characters give 300.
    QCOMPARE(f.state().design.buttontext.size(), std::size_t(300));
    QCOMPARE(ctl<QLineEdit>(f, "Edit8")->text(), longText);
}

void EditingTest::fontDialog() {
    CountingText text;
    // The window draws its text through this object, which is declared before s and so destroyed
    // after it.
    Started s = start(optionsBytes(0, 0, 0, 0), &text);
    DesignerWindow& f = *s.form;
    ctl<QCheckBox>(f, "CheckBox3")
        ->setChecked(true); // italic on, bold off: the chosen font differs in both
    QCOMPARE(int(f.state().design.fontitalic), 1);

    FontDialogState chosen;
    chosen.face = QStringLiteral("Liberation Serif");
    chosen.pixelHeight = 20;
    chosen.weight = 700;
    chosen.italic = false;
    // The answer must be queued before the click, because the dialog is answered while the click
    // is being handled.
    s.dialogs->fontAnswers.push_back(chosen);
    // Taken after the italic box has been checked, so that the redraw it caused is not counted.
    const int before = text.calls;
    ctl<QPushButton>(f, "Font")->click();
    // Weight 700 becomes bold, and both style boxes follow the chosen font. The chosen height of
    // 20 is not taken over: the text stays 36 high and 10 wide.
    QCOMPARE(mismatches(f, {"fontname=Liberation Serif", "fontbold=1", "fontitalic=0",
                            "CheckBox4=1", "CheckBox3=0", "textheight=36", "textwidth=10"}),
             QString());
    // Once by fontselect, once by each box that changed.
    QCOMPARE(text.calls - before, 3);
    // The last of the three drawings must already use the complete new font, not a state halfway
    // through the box changes.
    QCOMPARE(text.lastFont.weight, 700);
    QCOMPARE(text.lastFont.faceName, std::string("Liberation Serif"));
    const auto reference = coreRender(f, f.state().design);
    QCOMPARE(firstDifference(f.surface(), *reference, kPreview), QString());

    // It opens on the design's font each time: the start-up face and cell height with
    // the italic box checked above, then the face and style just chosen.
    s.dialogs->fontAnswers.push_back(std::nullopt);
    ctl<QPushButton>(f, "Font")->click();
    // A cancelled showing is recorded too, so the second click needs no real answer to reveal the
    // font it opened on.
    QCOMPARE(s.dialogs->shownFonts.size(), 2);
    QCOMPARE(s.dialogs->shownFonts[0].face, QStringLiteral("Arial"));
    QCOMPARE(s.dialogs->shownFonts[0].pixelHeight, 36);
    QCOMPARE(s.dialogs->shownFonts[0].weight, 400);
    QVERIFY(s.dialogs->shownFonts[0].italic);
    QCOMPARE(s.dialogs->shownFonts[1].face, QStringLiteral("Liberation Serif"));
    QCOMPARE(s.dialogs->shownFonts[1].pixelHeight, 36);
    QCOMPARE(s.dialogs->shownFonts[1].weight, 700);
    QVERIFY(!s.dialogs->shownFonts[1].italic);
}

void EditingTest::fontDialogCancel() {
    CountingText text;
    Started s = start(optionsBytes(0, 1, 0, 0), &text);
    DesignerWindow& f = *s.form;
    // This is a copy, not a reference, so it keeps the values from before the click.
    const tessaly::ButtonDesign design = f.state().design;
    ctl<StatusBar>(f, "StatusBar1")->setText(QStringLiteral("x"));
    const int before = text.calls;
    ctl<QPushButton>(f, "Font")->click(); // no answer: cancelled
    QVERIFY(f.state().design == design);
    QCOMPARE(text.calls, before);
    // The marker survives, so cancelling does not even clear the status bar.
    QCOMPARE(ctl<StatusBar>(f, "StatusBar1")->text(), QStringLiteral("x"));
}

void EditingTest::fontSizeIsIgnored() {
    Started s = start();
    DesignerWindow& f = *s.form;
    FontDialogState chosen;
    chosen.face = QStringLiteral("A face name longer than thirty-one characters");
    chosen.pixelHeight = 72;
    // No weight is set in this answer, and the result is expected not to be bold.
    s.dialogs->fontAnswers.push_back(chosen);
    ctl<QPushButton>(f, "Font")->click();
    // The chosen 72 is dropped in favour of the design's own 36, since the sliders set the text
    // size.
    QCOMPARE(mismatches(f, {"textheight=36", "textwidth=10", "fontbold=0", "CheckBox4=0"}),
             QString());
    // The face-name field holds 31 characters.
    QCOMPARE(f.state().design.fontname, std::string("A face name longer than thirty-"));
}

// The macro supplies main(), which creates the application object and runs the test slots. The moc
// output is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(EditingTest)
#include "test_form1_editing.moc"

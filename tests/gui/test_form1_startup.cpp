// The designer window after start-up: what the options file does to it, the state of
// every control, the preview's pixels, the layout, the tab order and the title of the
// error boxes.

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <algorithm>
#include <string_view>

#include "app/widgets/apptitle.h"
#include "app/widgets/scrollbar.h"
#include "app/widgets/shapewidget.h"
#include "app/widgets/statusbar.h"
#include "app/widgets/trackbar.h"
#include "app/window/designercontrol.h"
#include "core/base/exactmath.h"
#include "core/render/fontmatchcache.h"
#include "formfixture.h"

using namespace formtest;

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ErrorBox::setTitle(QStringLiteral("Tessaly")); }
    void optionsFile_data();
    void optionsFile();
    void sameStateWhateverTheOptions_data();
    void sameStateWhateverTheOptions();
    void previewOnScreenIsTheSurface();
    void geometry_data();
    void geometry();
    void controlTable();
    void readoutsAndSliders_data();
    void readoutsAndSliders();
    void slidersFollowTheFieldTable_data();
    void slidersFollowTheFieldTable();
    void tabOrder();
    void tabOrderFollowsTheEye();
    void keysActOnTheFocusedButton();
    void windowProperties();
    void applicationTitle_data();
    void applicationTitle();
    void fontMatchesStayInTheBuildFolder();
};

// ---------------------------------------------------------------------------------------

void StartupTest::optionsFile_data() {
    // Each row streams its values in the order of these columns and with exactly these types. The
    // first column keeps a missing file apart from a file with no bytes, which expect different
    // results.
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<bool>("exportpressed");
    QTest::addColumn<bool>("showstatus");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<int>("compression");
    QTest::addColumn<int>("trackBar");
    QTest::addColumn<QString>("statusText");

    // No error texts in a row means that no error box may appear at all, since the whole list is
    // compared.
    QTest::newRow("all off") << true << optionsBytes(0, 0, 0, 0) << QStringList{} << false << false
                             << false << 0 << 0 << QString();
    // messagesClick writes "StatusBar activated", the progressive box's handler and the
    // caption switch clear it again.
    QTest::newRow("all on, 40") << true << optionsBytes(1, 1, 1, 40) << QStringList{} << true
                                << true << true << 40 << 40 << QStringLiteral(" ");
    // The unequal switches pin down the order of the bytes: 1, 0, 1, 100 must arrive as
    // exportpressed on, showstatus off, progressive on and level 100. A swap of the second byte
    // with a neighbour would pass in the two rows above but fail here.
    QTest::newRow("1 0 1 100") << true << optionsBytes(1, 0, 1, 100) << QStringList{} << true
                               << false << true << 100 << 100 << QString();
    // The track bar shows at most 100; moved by the program it runs no handler, so the
    // level keeps the byte's value.
    QTest::newRow("level 200") << true << optionsBytes(0, 0, 0, 200) << QStringList{} << false
                               << false << false << 200 << 100 << QString();
    // An empty file counts as read: no error box, switches off, level 26. The missing file below
    // gives an error and level 0 instead.
    QTest::newRow("empty file") << true << QByteArray() << QStringList{} << false << false << false
                                << 26 << 26 << QString();
    // The character '1' has the code 49, so this row shows that a switch is not turned on by just
    // any non-zero byte.
    QTest::newRow("digit one is not on") << true << optionsBytes('1', 0, 0, 5) << QStringList{}
                                         << false << false << false << 5 << 5 << QString();
    // The folder comes with the Started object of the run, so its path is not known while the
    // table is filled. The text therefore carries the file name in braces and goes through the
    // folder's expand() before the comparison.
    QTest::newRow("missing") << false << QByteArray()
                             << QStringList{QStringLiteral("Datei nicht gefunden.\n{tessaly2.opt}")}
                             << false << false << false << 0 << 0 << QString();
}

// Checks the switches both in the check box and in the state behind it, so a box that is ticked
// without its option being set, or the reverse, fails. For the level the two may differ: byte 200
// stays 200 in the state while the track bar stands at 100.
void StartupTest::optionsFile() {
    QFETCH(bool, present);
    QFETCH(QByteArray, bytes);
    // The explicit optional gives both branches a common type. An empty QByteArray still makes an
    // optional that holds a value, so "empty file" does not turn into "missing".
    Started s = start(present ? std::optional<QByteArray>(bytes) : std::nullopt);
    DesignerWindow& f = *s.form;

    QFETCH(QStringList, errors);
    QCOMPARE(s.errors->texts, s.folder->expand(errors));
    // Does nothing in rows without errors; the number of boxes is already settled by the
    // comparison of the texts.
    for (const QString& title : s.errors->titles) {
        QCOMPARE(title, QStringLiteral("Tessaly"));
    }
    // QTEST takes the expected value straight from the named column of the current row, which is
    // why these columns are not fetched first.
    QTEST(ctl<QCheckBox>(f, "pressedbutton")->isChecked(), "exportpressed");
    QTEST(f.state().options.exportpressed, "exportpressed");
    QTEST(ctl<QCheckBox>(f, "messages")->isChecked(), "showstatus");
    QTEST(f.state().options.showstatus, "showstatus");
    QTEST(ctl<QCheckBox>(f, "CheckBox1")->isChecked(), "progressive");
    QTEST(f.state().options.progressive, "progressive");
    // The cast matches the column, which was declared as int; QTEST needs the same type on both
    // sides.
    QTEST(int(f.state().options.compression), "compression");
    QTEST(ctl<TrackBar>(f, "TrackBar1")->value(), "trackBar");
    QTEST(ctl<StatusBar>(f, "StatusBar1")->text(), "statusText");
}

// Whatever the options file says (or if it is missing), the rest of the window ends in
// the normal start-up state: after a failed read the later steps still run.
void StartupTest::sameStateWhateverTheOptions_data() {
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("0 0 0 0") << true << optionsBytes(0, 0, 0, 0);
    QTest::newRow("1 1 1 40") << true << optionsBytes(1, 1, 1, 40);
    QTest::newRow("missing") << false << QByteArray();
}

void StartupTest::sameStateWhateverTheOptions() {
    QFETCH(bool, present);
    QFETCH(QByteArray, bytes);
    Started s = start(present ? std::optional<QByteArray>(bytes) : std::nullopt);
    DesignerWindow& f = *s.form;
    const tessaly::DesignerState& st = f.state();

    QVERIFY(ctl<QRadioButton>(f, "Button")->isChecked());
    QVERIFY(!ctl<QRadioButton>(f, "btntxt")->isChecked());
    QVERIFY(ctl<QCheckBox>(f, "textbutton")->isChecked());
    // The casts give the braced list one element type; pointers to different widget classes would
    // not form a list for the loop.
    for (QWidget* w : {static_cast<QWidget*>(ctl<QRadioButton>(f, "btntxt")),
                       static_cast<QWidget*>(ctl<QPushButton>(f, "Font")),
                       static_cast<QWidget*>(ctl<QLineEdit>(f, "Edit8")),
                       static_cast<QWidget*>(ctl<ScrollBar>(f, "ScrollBar8")),
                       static_cast<QWidget*>(ctl<ScrollBar>(f, "ScrollBar9")),
                       static_cast<QWidget*>(ctl<QCheckBox>(f, "CheckBox2")),
                       static_cast<QWidget*>(ctl<QCheckBox>(f, "CheckBox3")),
                       static_cast<QWidget*>(ctl<QCheckBox>(f, "CheckBox4")),
                       static_cast<QWidget*>(ctl<QLineEdit>(f, "Edit9")),
                       static_cast<QWidget*>(ctl<QLineEdit>(f, "Edit10"))}) {
        // Names the control in the failure message, as the line number is the same for all ten.
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    }
    QVERIFY(!ctl<QCheckBox>(f, "CheckBox2")->isChecked());
    QVERIFY(!ctl<QCheckBox>(f, "CheckBox3")->isChecked());
    QVERIFY(!ctl<QCheckBox>(f, "CheckBox4")->isChecked());
    QCOMPARE(ctl<QLineEdit>(f, "Edit8")->text(), QStringLiteral("text"));
    QCOMPARE(st.design.buttontext, std::string("text"));
    // The design holds 8 while the depth slider stands at 30 after start-up, so the slider's
    // position is not what the design stores.
    QCOMPARE(st.design.depth, 8);
    // Neither flag may be left set once start-up is over, also when the options file could not be
    // read.
    QVERIFY(!st.updating);
    QVERIFY(!st.render.pressedshown);
    QCOMPARE(QString::fromStdString(st.startdir), s.folder->path());

    // The surface holds exactly what the core renders for the start-up design.
    tessaly::ButtonDesign expected;
    // All other fields keep the defaults of ButtonDesign, so the comparison also demands that the
    // window starts with the core's default design.
    expected.depth = 8;
    const auto reference = coreRender(f, expected);
    // An empty string means that no pixel in the preview area differs; otherwise the text
    // describing the difference ends up in the failure message.
    QCOMPARE(firstDifference(f.surface(), *reference, kPreview), QString());
    // The start-up render really drew the button (not just the empty face).
    QVERIFY(f.surface().pixel(201, 66) != f.surface().buttonFace());
}

// A paint shows the surface as it is, pixel for pixel.
void StartupTest::previewOnScreenIsTheSurface() {
    Started s = start();
    DesignerWindow& f = *s.form;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // Format_RGB32 makes pixel() return 0xFFRRGGBB whatever format the grab had, so the values can
    // be compared as plain numbers with the surface's argb().
    const QImage shown = f.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // A grab is measured in device pixels. With a screen scale other than 1 this check fails
    // before the loops compare pixels at the wrong places.
    QCOMPARE(shown.size(), QSize(481, 387));
    // The right and bottom bounds of kPreview are exclusive.
    for (int y = kPreview.top; y < kPreview.bottom; ++y) {
        for (int x = kPreview.left; x < kPreview.right; ++x) {
            const uint32_t want = f.surface().pixel(x, y).argb();
            const uint32_t got = shown.pixel(x, y);
            // The full values are compared, alpha included, but the message masks alpha off to
            // print six hex digits. QFAIL leaves the function, so only the first differing pixel
            // is reported.
            if (want != got) {
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2): shown #%3, surface #%4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(got & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                                     .arg(want & 0xFFFFFF, 6, 16, QLatin1Char('0'))));
            }
        }
    }
    // The frame: Shape1's grey outline on x = 128 and at the crossing point (352, 9),
    // Shape2's light outline on x = 353.
    QCOMPARE(QColor(shown.pixel(128, 100)), ctl<ShapeWidget>(f, "Shape1")->outline());
    QCOMPARE(QColor(shown.pixel(352, 9)), ctl<ShapeWidget>(f, "Shape1")->outline());
    // The lower side is covered as well: row 176 still has Shape1's colour at x = 129, and row 177
    // has Shape2's at x = 200.
    QCOMPARE(QColor(shown.pixel(129, 176)), ctl<ShapeWidget>(f, "Shape1")->outline());
    QCOMPARE(QColor(shown.pixel(353, 100)), ctl<ShapeWidget>(f, "Shape2")->outline());
    QCOMPARE(QColor(shown.pixel(200, 177)), ctl<ShapeWidget>(f, "Shape2")->outline());
}

// ---------------------------------------------------------------------------------------

void StartupTest::geometry_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QRect>("rect"); // window coordinates; size 0 x 0: labels, position only
    QTest::addColumn<QString>("caption");

    for (const DesignerControl& c : DesignerControl::all()) {
        // The control's name is also the row's name, so a failure points at the control and a
        // single one can be run from the command line.
        QTest::newRow(c.name) << QString::fromLatin1(c.name) << QString::fromLatin1(c.container)
                              << c.rect << QString::fromUtf8(c.caption);
    }
}

// The table itself: unique names, each container created before what it holds and the
// whole of each control inside its container and the window, a tab stop exactly where the
// kind takes the focus, a handler exactly where the kind has an event (a slider's comes
// from the field table). And every named control of the window is a row of the table.
void StartupTest::controlTable() {
    using Kind = DesignerControl::Kind;
    QMap<QString, QRect> placed{{QStringLiteral("Form1"), QRect(0, 0, DesignerWindow::kClientWidth,
                                                                DesignerWindow::kClientHeight)}};
    for (const DesignerControl& c : DesignerControl::all()) {
        const QString name = QString::fromLatin1(c.name);
        QVERIFY2(!placed.contains(name), c.name);
        QVERIFY2(placed.contains(QString::fromLatin1(c.container)), c.name);
        const QRect container = placed.value(QString::fromLatin1(c.container));
        QVERIFY2(
            container.contains(c.rect.isEmpty() ? QRect(c.rect.topLeft(), QSize(1, 1)) : c.rect),
            c.name);
        placed.insert(name, c.rect);
        const bool label = c.kind == Kind::Label;
        QVERIFY2(label == c.rect.isEmpty(), c.name);
        const bool passive =
            label || c.kind == Kind::Frame || c.kind == Kind::Readout || c.kind == Kind::StatusBar;
        const bool slider = c.kind == Kind::Slider || c.kind == Kind::VerticalSlider;
        QVERIFY2((passive || slider) == (c.event == nullptr), c.name);
        QVERIFY2((c.kind == Kind::Shape) == (c.press != nullptr), c.name);
        // A shape may take the focus (the preview, by Tab); the other kinds always or never.
        const bool focusable = !label && c.kind != Kind::Frame && c.kind != Kind::StatusBar;
        QVERIFY2(focusable == c.tab || c.kind == Kind::Shape, c.name);
    }

    Started s = start();
    for (const QWidget* w : s.form->findChildren<QWidget*>()) {
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QStringLiteral("qt_"))) {
            QVERIFY2(placed.contains(w->objectName()), qPrintable(w->objectName()));
        }
    }
}

namespace {

// Push buttons, check boxes and radio buttons all come through QAbstractButton. Kinds without a
// caption give a null string, which compares equal to an empty caption in the table.
QString captionOf(const QWidget* w) {
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
        return b->text();
    }
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        return l->text();
    }
    if (auto* g = qobject_cast<const QGroupBox*>(w)) {
        return g->title();
    }
    return QString();
}

} // namespace

void StartupTest::geometry() {
    QFETCH(QString, name);
    QFETCH(QString, container);
    QFETCH(QRect, rect);
    QFETCH(QString, caption);
    Started s = start();
    DesignerWindow& f = *s.form;
    const QList<QWidget*> found = f.findChildren<QWidget*>(name);
    // The search goes through all levels, so a second control of the same name anywhere fails
    // here. QCOMPARE returns on failure, which keeps first() from running on an empty list.
    QCOMPARE(found.size(), 1);
    QWidget* w = found.first();
    QCOMPARE(w->parentWidget()->objectName(), container);
    // mapTo turns the position inside the container into window coordinates: a control at (5, 10)
    // in a box at (130, 20) must stand in the table as (135, 30).
    QCOMPARE(w->mapTo(&f, QPoint(0, 0)), rect.topLeft());
    if (!rect.size().isEmpty()) {
        QCOMPARE(w->size(), rect.size());
    }
    QCOMPARE(captionOf(w), caption);
    // The window is not shown in this test, so isVisible() would be false for everything;
    // isVisibleTo asks whether the control would appear along with the window.
    QVERIFY(w->isVisibleTo(&f));
}

// Read-outs and sliders after start-up: ranges, positions, texts.
void StartupTest::readoutsAndSliders_data() {
    QTest::addColumn<QString>("slider");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("readout");
    QTest::addColumn<QString>("text");
    QTest::newRow("width") << "ScrollBar1" << 10 << 200 << 80 << "Edit1"
                           << "80";
    QTest::newRow("height") << "ScrollBar2" << 10 << 150 << 50 << "Edit2"
                            << "50";
    QTest::newRow("depth") << "ScrollBar3" << 1 << 99 << 30 << "Edit3"
                           << "30%";
    QTest::newRow("red") << "ScrollBar4" << 0 << 255 << 150 << "Edit4"
                         << "150";
    QTest::newRow("green") << "ScrollBar5" << 0 << 255 << 150 << "Edit5"
                           << "150";
    QTest::newRow("blue") << "ScrollBar6" << 0 << 255 << 150 << "Edit6"
                          << "150";
    QTest::newRow("light") << "ScrollBar7" << 0 << 99 << 70 << "Edit7"
                           << "70%";
    // The two offsets run through zero, and their read-outs show the sign also for positive
    // values.
    QTest::newRow("horizontal") << "ScrollBar8" << -99 << 99 << 10 << "Edit9"
                                << "+10%";
    QTest::newRow("vertical") << "ScrollBar9" << -99 << 99 << 5 << "Edit10"
                              << "+5%";
}

void StartupTest::readoutsAndSliders() {
    QFETCH(QString, slider);
    QFETCH(QString, readout);
    Started s = start();
    auto* bar = s.form->findChild<ScrollBar*>(slider);
    QVERIFY(bar);
    QTEST(bar->minimum(), "min");
    QTEST(bar->maximum(), "max");
    QTEST(bar->Position(), "position");
    auto* edit = s.form->findChild<QLineEdit*>(readout);
    QVERIFY(edit);
    QTEST(edit->text(), "text");
    // The read-outs' look, though they take a typed value (test_form1_values).
    QVERIFY(!edit->isReadOnly());
    QCOMPARE(edit->font().family(), QStringLiteral("Small Fonts"));
    QCOMPARE(edit->font().pixelSize(), 9);
    QCOMPARE(edit->palette().color(QPalette::Base),
             QApplication::palette().color(QPalette::Midlight));
}

// Every classic slider is the field table's: the window's slider and read-out of the
// names a row gives, with the row's range in the row's edit mode; a move sets the row's
// field, shows it in the row's read-out form and draws the design as the core does. And
// no slider of the window is left out of the table.
void StartupTest::slidersFollowTheFieldTable_data() {
    QTest::addColumn<int>("index"); // into DesignFields::all()
    using Kind = tessaly::DesignFields::ControlKind;
    const auto rows = tessaly::DesignFields::all();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const tessaly::DesignFields::Control& c = rows[i].control;
        if ((c.kind == Kind::Slider || c.kind == Kind::DepthSlider) &&
            c.mode != tessaly::DesignFields::Mode::Extended) {
            QTest::newRow(std::string(rows[i].name).c_str()) << int(i);
        }
    }
}

void StartupTest::slidersFollowTheFieldTable() {
    QFETCH(int, index);
    using tessaly::DesignFields;
    const DesignFields::Row& row = DesignFields::all()[std::size_t(index)];
    const DesignFields::Control& c = row.control;
    auto name = [](std::string_view view) {
        return QString::fromLatin1(view.data(), qsizetype(view.size()));
    };
    Started s = start();
    DesignerWindow& f = *s.form;
    ctl<QRadioButton>(f, c.mode == DesignFields::Mode::Text ? "btntxt" : "Button")
        ->setChecked(true);
    auto* bar = f.findChild<ScrollBar*>(name(c.object));
    QVERIFY(bar);
    auto* readout = f.findChild<QLineEdit*>(name(c.readout));
    QVERIFY(readout);
    QCOMPARE(bar->minimum(), c.minimum);
    QCOMPARE(bar->maximum(), c.maximum);

    const int value = bar->value() == c.minimum + 1 ? c.minimum + 2 : c.minimum + 1;
    bar->setValue(value);
    const tessaly::ButtonDesign& d = f.state().design;
    if (c.kind == DesignFields::ControlKind::DepthSlider) {
        QCOMPARE(d.depth, tessaly::cappedDepthFromPercent(d.buttonwidth, d.buttonheight, value));
    } else {
        QCOMPARE(row.get(d), qint64(value));
    }
    const QString number = QString::number(value);
    switch (c.form) {
    case DesignFields::Readout::Percent:
        QCOMPARE(readout->text(), number + '%');
        break;
    case DesignFields::Readout::SignedPercent:
        QCOMPARE(readout->text(), (value > 0 ? "+" : "") + number + '%');
        break;
    default:
        QCOMPARE(readout->text(), number);
    }
    QCOMPARE(firstDifference(f.surface(), *coreRender(f, d), kPreview), QString());

    // Each of the window's sliders is named by a row of the table.
    using Kind = DesignerControl::Kind;
    for (const DesignerControl& control : DesignerControl::all()) {
        if (control.kind != Kind::Slider && control.kind != Kind::VerticalSlider) {
            continue;
        }
        const bool named = std::any_of(
            DesignFields::all().begin(), DesignFields::all().end(),
            [&control](const DesignFields::Row& r) { return r.control.object == control.name; });
        QVERIFY2(named, control.name);
    }
}

void StartupTest::tabOrder() {
    Started s = start();
    DesignerWindow& f = *s.form;
    f.show();
    QApplication::setActiveWindow(&f);
    QVERIFY(QTest::qWaitForWindowActive(&f));
    ctl<QPushButton>(f, "Load")->setFocus();
    // The table's tab stops in its order, round to the first again; of the mode switch
    // only the checked button (Button) is in the chain.
    QStringList expected;
    for (const DesignerControl& c : DesignerControl::all()) {
        if (c.tab && std::string_view(c.name) != "btntxt") {
            expected << QString::fromLatin1(c.name);
        }
    }
    QCOMPARE(expected.first(), QStringLiteral("Load"));
    expected << expected.first();
    QStringList visited;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        visited << focus->objectName();
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    QCOMPARE(visited, expected);

    // In Text mode the checked mode button is the one in the chain, after the preview.
    ctl<QRadioButton>(f, "btntxt")->setChecked(true);
    ctl<QWidget>(f, "Shape1")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(ctl<QWidget>(f, "Shape1"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ctl<QRadioButton>(f, "btntxt")));
}

// The tab stops follow what the eye sees: the window's three columns from left to right
// (split where the Properties and Button-Text frames begin), each from top to bottom,
// each row (stops with the same top edge) from left to right. Underline, Bold, Italic
// as shown; About and Exit last, bottom right.
void StartupTest::tabOrderFollowsTheEye() {
    const auto rectOf = [](std::string_view name) {
        for (const DesignerControl& c : DesignerControl::all()) {
            if (name == c.name) {
                return c.rect;
            }
        }
        return QRect();
    };
    const int middle = rectOf("Properties").left();
    const int right = rectOf("Textadjust").left();
    QVERIFY(middle > 0 && right > middle);
    const auto column = [&](const QRect& r) {
        return r.left() < middle ? 0 : r.left() < right ? 1 : 2;
    };
    const DesignerControl* previous = nullptr;
    for (const DesignerControl& c : DesignerControl::all()) {
        if (!c.tab) {
            continue;
        }
        if (previous != nullptr) {
            const QRect a = previous->rect;
            const QRect b = c.rect;
            const bool follows =
                column(a) < column(b) ||
                (column(a) == column(b) &&
                 (a.top() < b.top() || (a.top() == b.top() && a.left() < b.left())));
            QVERIFY2(follows, qPrintable(QStringLiteral("%1 before %2")
                                             .arg(QString::fromLatin1(previous->name),
                                                  QString::fromLatin1(c.name))));
        }
        previous = &c;
    }
    QCOMPARE(QString::fromLatin1(previous->name), QStringLiteral("Exit"));
}

// Enter and Space act on the focused push button; Escape does nothing.
void StartupTest::keysActOnTheFocusedButton() {
    Started s = start();
    DesignerWindow& f = *s.form;
    f.show();
    QApplication::setActiveWindow(&f);
    QVERIFY(QTest::qWaitForWindowActive(&f));
    ctl<QPushButton>(f, "Save")->setFocus();
    QTest::keyClick(ctl<QPushButton>(f, "Save"), Qt::Key_Return);
    QTest::keyClick(ctl<QPushButton>(f, "Save"), Qt::Key_Space);
    QTest::keyClick(ctl<QPushButton>(f, "Save"), Qt::Key_Escape);
    // Three keys, two dialogs: Return and Space open one each, Escape none. The window must also
    // still be open afterwards.
    QCOMPARE(s.dialogs->shownFiles.size(), 2);
    QCOMPARE(s.dialogs->shownFiles[0].title, QStringLiteral("Save Tessaly2 file"));
    QVERIFY(f.isVisible());
}

void StartupTest::windowProperties() {
    Started s = start();
    DesignerWindow& f = *s.form;
    QCOMPARE(f.windowTitle(), QStringLiteral("Tessaly 2.0"));
    QCOMPARE(f.size(), QSize(481, 387));
    // Equal minimum and maximum mean that the user cannot resize the window.
    QCOMPARE(f.minimumSize(), f.maximumSize());
    const Qt::WindowFlags flags = f.windowFlags();
    QVERIFY(flags & Qt::WindowTitleHint);
    // This hint switches off the default title bar set, so that the title can be shown without the
    // close, minimize, maximize and system menu entries checked below.
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowSystemMenuHint));
    QCOMPARE(f.font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(f.font().pixelSize(), 11);
    QCOMPARE(ctl<QRadioButton>(f, "Button")->font().pixelSize(), 13);
    QVERIFY(ctl<QRadioButton>(f, "Button")->font().underline());
    QVERIFY(ctl<QCheckBox>(f, "textbutton")->font().underline());
    QVERIFY(ctl<QLabel>(f, "Label5")->font().underline());
    QCOMPARE(ctl<ShapeWidget>(f, "Shape1")->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(ctl<ShapeWidget>(f, "Shape2")->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(ctl<TrackBar>(f, "TrackBar1")->minimum(), 0);
    QCOMPARE(ctl<TrackBar>(f, "TrackBar1")->maximum(), 100);
    QCOMPARE(ctl<TrackBar>(f, "TrackBar1")->singleStep(), 1);
    QCOMPARE(ctl<TrackBar>(f, "TrackBar1")->pageStep(), 2);
    QCOMPARE(ctl<TrackBar>(f, "TrackBar1")->tickInterval(), 5);
    QCOMPARE(ctl<TrackBar>(f, "TrackBar1")->tickPosition(), QSlider::TicksBelow);
    QVERIFY(ctl<ScrollBar>(f, "ScrollBar9")->orientation() == Qt::Vertical);
    QVERIFY(!ctl<ScrollBar>(f, "ScrollBar9")->invertedAppearance());
    // A QLineEdit limits its text to 32767 characters by default, so the window has to raise the
    // limit itself.
    QCOMPARE(ctl<QLineEdit>(f, "Edit8")->maxLength(), std::numeric_limits<int>::max());
    // The titles of the dialogs, as each is shown (and cancelled).
    for (const char* button : {"Load", "Save", "Export"}) {
        // The records follow the order of the clicks, and the indexes below rely on it.
        ctl<QPushButton>(f, button)->click();
    }
    QCOMPARE(s.dialogs->shownFiles.size(), 3);
    QCOMPARE(s.dialogs->shownFiles[0].title, QStringLiteral("Open Tessaly2 file"));
    QCOMPARE(s.dialogs->shownFiles[1].title, QStringLiteral("Save Tessaly2 file"));
    QCOMPARE(s.dialogs->shownFiles[2].title, QStringLiteral("Export Button"));
}

void StartupTest::applicationTitle_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    // The title is the file name with a capital first letter and the rest in lower case, as
    // DESIGN.EXE becoming "Design" shows.
    QTest::newRow("installed") << "/usr/bin/tessaly"
                               << "Tessaly";
    QTest::newRow("upper case with extension") << "C:/tools/DESIGN.EXE"
                                               << "Design";
    // The name ends at its first dot, not its last: my.prog.x gives "My", not "My.prog".
    QTest::newRow("two dots") << "./my.prog.x"
                              << "My";
    // Dots before the last slash must not count, otherwise the cut would fall inside app.d.
    QTest::newRow("dotted folder") << "/opt/app.d/tessaly"
                                   << "Tessaly";
}

void StartupTest::applicationTitle() {
    QFETCH(QString, path);
    // The leading :: is needed because the test slot of the same name hides the free function
    // inside this class.
    QTEST(::applicationTitle(path), "title");
}

// The window's caption renderer (and the exporter these tests start, which inherits the
// environment) keeps its font matches under the build folder, never in the real home.
void StartupTest::fontMatchesStayInTheBuildFolder() {
    const QString path = QString::fromStdString(tessaly::FontMatchCache::defaultPath());
    // The slash after the folder keeps a sibling whose name merely begins the same way, such as
    // build2 next to build, from passing.
    QVERIFY2(path.startsWith(QStringLiteral(QT_TESTCASE_BUILDDIR "/")), qPrintable(path));
}

// Creates the QApplication that widgets need and runs the private slots in the order of their
// declaration. The moc file is included below because the class with Q_OBJECT is defined in a
// source file, not in a header.
QTEST_MAIN(StartupTest)
#include "test_form1_startup.moc"

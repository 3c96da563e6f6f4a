// Input a desktop user expects of the designer window: slider keys and the wheel, the
// keyboard shortcuts, a design opened from outside (command line, drop), edits of the
// caption box without a key release, a failed pressed export, the font dialog's first
// face, and the program's --help and --version without a display.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QtTest>
#include <QUrl>
#include <QWheelEvent>

#include <sys/stat.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "app/panels/previewzoom.h"
#include "app/widgets/trackbar.h"
#include "core/sets/exportchoices.h"
#include "formfixture.h"
#include "scrollbarpart.h"

using namespace formtest;

namespace {

/// The button file a save right after start-up writes, with width 120 and red 40.
QByteArray designBytes() {
    return "120\r\n50\r\n40\r\n150\r\n150\r\n8\r\n70\r\n1\r\ndropped\r\nArial\r\n10\r\n36\r\n"
           "0\r\n0\r\n0\r\n10\r\n5\r\n0\r\n0\r\n0\r\n";
}

void wheel(QWidget* target, int angle) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

/// Drags the file at path over the window and drops it there; returns whether the
/// window accepted the drag.
bool dropFile(DesignerWindow& f, const QString& path) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(240, 90), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(&f, &enter);
    QDropEvent dropped(QPointF(240, 90), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f, &dropped);
    // The file is opened from the event loop, once the drop has ended.
    QCoreApplication::processEvents();
    return enter.isAccepted();
}

} // namespace

class InputTest : public QObject {
    Q_OBJECT
private slots:
    void sliderKeysAndWheel_data();
    void sliderKeysAndWheel();
    void scrollBar9ThumbFollowsTheDrag();
    void shortcuts_data();
    void shortcuts();
    void openFromOutside_data();
    void openFromOutside();
    void dropOfOtherFilesIsRefused();
    void captionEditsWithoutKeyRelease_data();
    void captionEditsWithoutKeyRelease();
    void failedPressedExportEndsInNormalLook();
    void optionsFifoDoesNotHang();
    void fontDialogKeepsAMissingFace();
    void fontDialogOnTheCaptionsSize();
    void checkBoxCaptionsShowWhole();
    void infoOptionsWithoutDisplay_data();
    void infoOptionsWithoutDisplay();
    void errorBoxCatchesEverything_data();
    void errorBoxCatchesEverything();
};

// Every slider moves toward its minimum for Left, toward its maximum for Right; Up, Page
// Up and the wheel turned away raise a horizontal scroll bar and move the vertical one
// and the track bar toward their minimum. The handler runs, so the design follows.
void InputTest::sliderKeysAndWheel_data() {
    QTest::addColumn<QString>("slider");
    QTest::addColumn<int>("key"); // 0: the wheel
    QTest::addColumn<int>("wheelAngle");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("field");
    struct Slider {
        const char* name;
        const char* field;
    };
    for (const Slider s : {Slider{"ScrollBar1", "buttonwidth"}, Slider{"ScrollBar9", "textvert"},
                           Slider{"TrackBar1", "compression"}}) {
        const auto row = [&](const char* what, int key, int angle, int direction) {
            QTest::addRow("%s %s", s.name, what) << s.name << key << angle << direction << s.field;
        };
        // Up and the wheel turned away raise a horizontal scroll bar, as on every
        // desktop slider; the vertical one's minimum is at the top, where both go, and
        // the track bar keeps the Windows track bar's keys (Up lowers the level).
        const int up = QString::fromLatin1(s.name) == "ScrollBar1" ? +1 : -1;
        row("Left", Qt::Key_Left, 0, -1);
        row("Right", Qt::Key_Right, 0, +1);
        row("Up", Qt::Key_Up, 0, up);
        row("Down", Qt::Key_Down, 0, -up);
        row("Page Up", Qt::Key_PageUp, 0, up);
        row("Page Down", Qt::Key_PageDown, 0, -up);
        row("wheel away", 0, 120, up);
        row("wheel toward", 0, -120, -up);
    }
}

void InputTest::sliderKeysAndWheel() {
    QFETCH(QString, slider);
    QFETCH(int, key);
    QFETCH(int, wheelAngle);
    QFETCH(int, direction);
    QFETCH(QString, field);
    Started s = start();
    DesignerWindow& f = *s.form;
    auto* bar = ctl<QAbstractSlider>(f, qPrintable(slider));
    bar->setValue(50); // room both ways (the track bar's handler does not run for this)
    const int before = bar->value();
    if (key != 0) {
        QTest::keyClick(bar, Qt::Key(key));
    } else {
        wheel(bar, wheelAngle);
    }
    const int moved = bar->value() - before;
    QVERIFY2(moved * direction > 0, qPrintable(QStringLiteral("moved by %1").arg(moved)));
    if (key != Qt::Key_PageUp && key != Qt::Key_PageDown && key != 0) {
        QCOMPARE(moved, direction); // one unit, as an arrow button
    }
    QCOMPARE(valueOf(f, field), QString::number(bar->value()));
}

// The small vertical caption slider has a thumb that leaves room to move, so a drag of a
// few pixels moves it by a few units, not by a third of its range.
void InputTest::scrollBar9ThumbFollowsTheDrag() {
    Started s = start();
    DesignerWindow& f = *s.form;
    showActive(f);
    auto* bar = ctl<ScrollBar>(f, "ScrollBar9");
    const QRect thumb = scrollBarPart(bar, QStyle::SC_ScrollBarSlider);
    const QRect groove = scrollBarPart(bar, QStyle::SC_ScrollBarGroove);
    QVERIFY2(groove.height() - thumb.height() >= groove.height() / 2,
             qPrintable(QStringLiteral("thumb %1 of a %2-pixel track")
                            .arg(thumb.height())
                            .arg(groove.height())));
    const int before = bar->value();
    const QPoint grip = thumb.center();
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(bar, grip + QPoint(0, 2));
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, grip + QPoint(0, 2));
    const int moved = bar->value() - before;
    QVERIFY2(moved > 0 && moved <= 20, qPrintable(QStringLiteral("moved by %1").arg(moved)));
    QCOMPARE(f.state().design.textvert, bar->value());
}

// Each shortcut runs its button's handler: the dialog it shows proves it.
// Every shortcut works whichever control has the focus, the caption box (whose own
// bindings include Ctrl+E) and the sliders included.
void InputTest::shortcuts_data() {
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("fileDialog"); // empty: none
    QTest::addColumn<int>("aboutShown");
    QTest::addColumn<int>("promoShown");
    QTest::addColumn<bool>("zoom");
    struct Shortcut {
        QKeySequence keys;
        const char* fileDialog;
        int about;
        int promo;
        bool zoom;
    };
    const Shortcut shortcuts[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_O), "Open Tessaly2 file", 0, 0, false},
        {QKeySequence(Qt::CTRL | Qt::Key_S), "Save Tessaly2 file", 0, 0, false},
        {QKeySequence(Qt::CTRL | Qt::Key_E), "Export Button", 0, 0, false},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), "", 0, 1, false},
        {QKeySequence(Qt::Key_F1), "", 1, 0, false},
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), "", 0, 0, true},
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), "", 0, 0, true},
    };
    for (const Shortcut& k : shortcuts) {
        for (const char* focus :
             {"Load", "Edit8", "Edit1", "ScrollBar1", "TrackBar1", "CheckBox2", "Button"}) {
            QTest::addRow("%s in %s", qPrintable(k.keys.toString()), focus)
                << k.keys << focus << k.fileDialog << k.about << k.promo << k.zoom;
        }
    }
}

void InputTest::shortcuts() {
    QFETCH(QKeySequence, keys);
    QFETCH(QString, focus);
    QFETCH(QString, fileDialog);
    QFETCH(int, aboutShown);
    QFETCH(int, promoShown);
    QFETCH(bool, zoom);
    Started s = start();
    DesignerWindow& f = *s.form;
    CountedInfoWindows info(f);
    showActive(f);
    QWidget* target = ctl(f, qPrintable(focus));
    target->setFocus();
    QVERIFY(target->hasFocus());
    QTest::keySequence(target, keys);
    QCOMPARE(s.dialogs->shownFiles.size(), fileDialog.isEmpty() ? 0 : 1);
    if (!fileDialog.isEmpty()) {
        QCOMPARE(s.dialogs->shownFiles.first().title, fileDialog);
    }
    QCOMPARE(info.about.shown, aboutShown);
    QCOMPARE(info.promo.shown, promoShown);
    QCOMPARE(f.zoom() != nullptr && f.zoom()->isVisible(), zoom);
    // The key did nothing else in the control: the caption is unchanged.
    QCOMPARE(valueOf(f, "Edit8"), QStringLiteral("text"));
}

// A design opened from outside the window (the command line's file, a drop) is opened
// as Open opens it: the controls follow, a bad file shows the error box and changes
// nothing.
void InputTest::openFromOutside_data() {
    QTest::addColumn<bool>("drop");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("errors");
    const QStringList loaded{
        "buttonwidth=120",    "red=40",        "ScrollBar1=120",      "Edit4=40",
        "buttontext=dropped", "Edit8=dropped", "status=Button loaded"};
    const QStringList unchanged{"buttonwidth=80", "red=150", "Edit1=80", "buttontext=text",
                                "status= "};
    QTest::newRow("argument") << false << designBytes() << loaded << QStringList{};
    QTest::newRow("drop") << true << designBytes() << loaded << QStringList{};
    QTest::newRow("argument, malformed")
        << false << QByteArray("12x\r\n") << unchanged
        << QStringList{"Ungültige numerische Eingabe.\n{outside.tl2}"};
    QTest::newRow("drop, missing")
        << true << QByteArray() << unchanged << QStringList{"Datei nicht gefunden.\n{outside.tl2}"};
}

void InputTest::openFromOutside() {
    QFETCH(bool, drop);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, errors);
    Started s = start(optionsBytes(0, 1, 0, 0));
    DesignerWindow& f = *s.form;
    if (!bytes.isEmpty()) {
        s.folder->write("outside.tl2", bytes);
    }
    const QString path = s.folder->file("outside.tl2");
    if (drop) {
        QVERIFY(dropFile(f, path));
    } else {
        f.openFile(path);
    }
    QCOMPARE(s.errors->texts, s.folder->expand(errors));
    QCOMPARE(mismatches(f, expected), QString());
    const auto reference = coreRender(f, f.state().design);
    QCOMPARE(firstDifference(f.surface(), *reference, kPreview), QString());
}

void InputTest::dropOfOtherFilesIsRefused() {
    Started s = start();
    DesignerWindow& f = *s.form;
    s.folder->write("picture.jpg", "not a design");
    QVERIFY(!dropFile(f, s.folder->file("picture.jpg")));
    QVERIFY(s.errors->texts.isEmpty());
    QCOMPARE(f.state().design.buttonwidth, 80u);
}

// Edits that come without a key release in the box (the context menu's paste and
// delete, the middle button's paste) reach the design at once, so Save writes them.
void InputTest::captionEditsWithoutKeyRelease_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QByteArray>("caption");
    QTest::newRow("paste over all") << "paste" << QByteArray("pasted");
    QTest::newRow("insert at the end") << "insert" << QByteArray("text!");
    QTest::newRow("delete all") << "delete" << QByteArray();
}

void InputTest::captionEditsWithoutKeyRelease() {
    QFETCH(QString, edit);
    QFETCH(QByteArray, caption);
    Started s = start(optionsBytes(0, 1, 0, 0));
    DesignerWindow& f = *s.form;
    auto* box = ctl<QLineEdit>(f, "Edit8");
    ctl<StatusBar>(f, "StatusBar1")->setText(QStringLiteral("x"));
    if (edit == "paste") {
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        box->selectAll();
        box->paste();
    } else if (edit == "insert") {
        box->end(false);
        box->insert(QStringLiteral("!"));
    } else {
        box->selectAll();
        box->del();
    }
    QCOMPARE(box->text(), QString::fromLatin1(caption));
    QCOMPARE(QByteArray::fromStdString(f.state().design.buttontext), caption);
    QCOMPARE(ctl<StatusBar>(f, "StatusBar1")->text(), QStringLiteral(" "));
    const auto reference = coreRender(f, f.state().design);
    QCOMPARE(firstDifference(f.surface(), *reference, kPreview), QString());

    s.dialogs->fileAnswers.push_back({s.folder->file("saved.tl2")});
    ctl<QPushButton>(f, "Save")->click();
    const QList<QByteArray> lines = s.folder->read("saved.tl2").split('\n');
    QVERIFY(lines.size() > 9);
    QCOMPARE(lines[8], caption + "\r");
}

// The pressed file cannot be created (a folder has its name): the error box shows and
// the preview ends in the normal look, with the pressed flag cleared.
void InputTest::failedPressedExportEndsInNormalLook() {
    Started s = start(optionsBytes(1, 0, 0, 0));
    DesignerWindow& f = *s.form;
    QVERIFY(QDir(s.folder->path()).mkdir(QStringLiteral("outpressed.bmp")));
    s.dialogs->fileAnswers.push_back(
        {s.folder->file("out.bmp"), tessaly::ExportChoices::filterIndex("bmp")});
    ctl<QPushButton>(f, "Export")->click();
    QCOMPARE(s.errors->texts.size(), 1);
    QVERIFY(QFile::exists(s.folder->file("out.bmp")));
    QVERIFY(!f.state().render.pressedshown);
    const auto normal = coreRender(f, f.state().design);
    QCOMPARE(firstDifference(f.surface(), *normal, kPreview), QString());
}

// A FIFO in place of the options file is refused, not read: the window starts, in its
// normal state, with the error box.
void InputTest::optionsFifoDoesNotHang() {
    StartFolder folder;
    QCOMPARE(::mkfifo(qPrintable(folder.file(QStringLiteral("tessaly2.opt"))), 0600), 0);
    ScriptedDialogs dialogs;
    ErrorCapture errors;
    DesignerWindow f(&dialogs);
    QCOMPARE(errors.texts.size(), 1);
    QVERIFY2(errors.texts.first().contains(QStringLiteral("tessaly2.opt")),
             qPrintable(errors.texts.first()));
    QCOMPARE(mismatches(f, {"textbutton=1", "buttontext=text", "messages=0", "depth=8"}),
             QString());
}

// A face the system lacks: the dialog is proposed that name and shows its closest match;
// accepting the match keeps the design's name, choosing another face takes that one.
void InputTest::fontDialogKeepsAMissingFace() {
    Started s = start();
    DesignerWindow& f = *s.form;
    f.state().design.fontname = "No Such Face Anywhere";
    const QString match = QFontInfo(QFont(QStringLiteral("No Such Face Anywhere"))).family();
    QVERIFY(match != QStringLiteral("No Such Face Anywhere"));
    FontDialogState accepted;
    accepted.face = match;
    accepted.weight = 700;
    s.dialogs->fontAnswers.push_back(accepted);
    ctl<QPushButton>(f, "Font")->click();
    QCOMPARE(s.dialogs->shownFonts.first().face, QStringLiteral("No Such Face Anywhere"));
    QCOMPARE(mismatches(f, {"fontname=No Such Face Anywhere", "fontbold=1", "CheckBox4=1"}),
             QString());

    FontDialogState other;
    other.face = QStringLiteral("Liberation Mono");
    s.dialogs->fontAnswers.push_back(other);
    ctl<QPushButton>(f, "Font")->click();
    QCOMPARE(mismatches(f, {"fontname=Liberation Mono", "fontbold=0"}), QString());
}

// The dialog proposes the size the caption is drawn at: the em height whose cell (ascent
// plus descent) is the design's cell height, not the cell height taken for an em.
void InputTest::fontDialogOnTheCaptionsSize() {
    Started s = start();
    DesignerWindow& f = *s.form;
    for (const int cell : {36, 20}) {
        f.state().design.textheight = cell;
        ctl<QPushButton>(f, "Font")->click();
        const int em = s.dialogs->shownFonts.last().pixelHeight;
        QVERIFY2(em < cell, qPrintable(QString::number(em)));
        QFont face(QFontInfo(QFont(s.dialogs->shownFonts.last().face)).family());
        face.setPixelSize(em);
        QVERIFY2(std::abs(QFontMetrics(face).height() - cell) <= 1,
                 qPrintable(QStringLiteral("%1 px per em: a %2-pixel cell")
                                .arg(em)
                                .arg(QFontMetrics(face).height())));
    }
}

// Every check box's caption fits the room beside its box ("use Progressive" and "show
// StatusBar-" with its hyphen included), at the box's described size.
void InputTest::checkBoxCaptionsShowWhole() {
    Started s = start();
    DesignerWindow& f = *s.form;
    const QList<QCheckBox*> boxes = f.findChildren<QCheckBox*>();
    QVERIFY(boxes.size() >= 7);
    for (QCheckBox* box : boxes) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        const int room =
            box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).width();
        const int needed = QFontMetrics(box->font()).horizontalAdvance(box->text());
        QVERIFY2(needed <= room, qPrintable(QStringLiteral("%1: \"%2\" needs %3 of %4 pixels")
                                                .arg(box->objectName(), box->text())
                                                .arg(needed)
                                                .arg(room)));
    }
    QCOMPARE(ctl<QCheckBox>(f, "messages")->text(), QStringLiteral("show StatusBar-"));
    QCOMPARE(ctl<QCheckBox>(f, "CheckBox1")->size(), QSize(97, 17));
}

// --help and --version are answered before a display is needed, and fail when their
// answer cannot be written; anything but at most one design file is a usage error.
void InputTest::infoOptionsWithoutDisplay_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("fullDisk"); // standard output is /dev/full
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("firstLine"); // of standard output; otherwise a line of errors
    const QString usage = QStringLiteral("Usage: tessaly [OPTIONS] [--] [DESIGN.tl2]");
    const QString full =
        QStringLiteral("tessaly: standard output: Stream-Write-Fehler: No space left on device");
    QTest::newRow("--version") << QStringList{"--version"} << false << 0
                               << "tessaly " TESSALY_VERSION;
    QTest::newRow("--help") << QStringList{"--help"} << false << 0 << usage;
    QTest::newRow("--version, disk full") << QStringList{"--version"} << true << 1 << full;
    QTest::newRow("--help, disk full") << QStringList{"--help"} << true << 1 << full;
    QTest::newRow("two designs") << QStringList{"-platform", "offscreen", "a.tl2", "b.tl2"} << false
                                 << 2 << usage;
    QTest::newRow("unknown option")
        << QStringList{"-platform", "offscreen", "--open"} << false << 2 << usage;
}

void InputTest::infoOptionsWithoutDisplay() {
    QFETCH(QStringList, args);
    QFETCH(bool, fullDisk);
    QFETCH(int, exitCode);
    QFETCH(QString, firstLine);
    QProcess program;
    if (fullDisk) {
        if (!QFileInfo(QStringLiteral("/dev/full")).isWritable()) {
            QSKIP("/dev/full is not writable here");
        }
        program.setStandardOutputFile(QStringLiteral("/dev/full"));
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        env.remove(QString::fromLatin1(name));
    }
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(TESSALY_BINARY), args);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    const QByteArray out =
        exitCode == 0 ? program.readAllStandardOutput() : program.readAllStandardError();
    // Qt may add its own warnings to the errors; the line must be there, whole.
    const QStringList lines = QString::fromUtf8(out).split(QLatin1Char('\n'));
    QVERIFY2(lines.contains(firstLine), qPrintable(QString::fromUtf8(out)));
    if (exitCode == 0) {
        QCOMPARE(lines.first(), firstLine);
    }
}

// Whatever a handler throws is shown in the error box and goes no further.
void InputTest::errorBoxCatchesEverything_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("program error") << 0 << "Datei nicht gefunden.";
    QTest::newRow("out of memory") << 1 << "Zu wenig Arbeitsspeicher.";
    QTest::newRow("library error") << 2 << "vector"; // the library's own wording
    QTest::newRow("anything else") << 3 << "Unknown error.";
}

void InputTest::errorBoxCatchesEverything() {
    QFETCH(int, kind);
    ErrorCapture errors;
    bool after = false;
    ErrorBox::run(nullptr, [kind, &after] {
        switch (kind) {
        case 0:
            throw tessaly::Error("Datei nicht gefunden");
        case 1:
            throw std::bad_alloc();
        case 2:
            (void)std::vector<int>().at(1);
            break;
        default:
            throw 42;
        }
        after = true;
    });
    QVERIFY(!after);
    QCOMPARE(errors.texts.size(), 1);
    if (kind != 2) {
        QTEST(errors.texts.first(), "text");
    } else {
        QVERIFY2(errors.texts.first().contains(QStringLiteral("vector")),
                 qPrintable(errors.texts.first()));
    }
}

QTEST_MAIN(InputTest)
#include "test_designer_input.moc"

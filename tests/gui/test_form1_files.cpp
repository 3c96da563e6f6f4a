// Open, Save, Save Options and Export in the designer window: the dialogs' memories,
// the read with the caption switch, the refresh after opening, failures, and export
// files equal to the command-line tool's.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "app/widgets/scrollbar.h"
#include "app/widgets/statusbar.h"
#include "app/widgets/trackbar.h"
#include "core/sets/exportchoices.h"
#include "formfixture.h"

using namespace formtest;

namespace {

/// The twenty lines of the start-up design, as Save writes them.
QStringList startupLines() {
    // Position is the only key here: entry n of this list is line n of a design file, and the test
    // rows refer to it by that number. Going by the values the rows expect, 1 and 2 are width and
    // height, 3 to 5 the button's colour, 6 the depth, 7 the light, 8 the caption switch, 9 the
    // caption, 10 the font name, 12 the text height, 13 to 15 start with the text's red, 16 and 17
    // are the text offsets, and 18 to 20 are bold, italic and underline.
    return {"80", "50", "150", "150", "150", "8",  "70", "1", "text", "Arial",
            "10", "36", "0",   "0",   "0",   "10", "5",  "0", "0",    "0"};
}

/// A button file: the start-up lines with some replaced ("line=value", lines from 1).
QByteArray buttonFile(const QStringList& replacements = {}) {
    // Works on a fresh copy, so replacements made for one row cannot leak into the next.
    QStringList lines = startupLines();
    for (const QString& r : replacements) {
        lines[r.section('=', 0, 0).toInt() - 1] = r.section('=', 1);
    }
    // The join puts CRLF between lines only, so the last one is added by hand. Latin-1 has one
    // byte per character, which limits replacements to characters it can hold.
    return (lines.join("\r\n") + "\r\n").toLatin1();
}

// The same bytes as buttonFile() without replacements, but spelled out, so that the comparison
// with what Save writes does not depend on the helper's own joining and line ends.
const QByteArray k79Bytes("80\r\n50\r\n150\r\n150\r\n150\r\n8\r\n70\r\n1\r\ntext\r\nArial\r\n10\r\n"
                          "36\r\n0\r\n0\r\n0\r\n10\r\n5\r\n0\r\n0\r\n0\r\n");

} // namespace

// The class has no data members: every test builds its own window with start() and works in that
// fixture's folder. Qt Test finds the tests as private slots and pairs them by name, calling
// open_data() first and then open() once for each row, so a renamed test needs its _data function
// renamed with it.
class FilesTest : public QObject {
    Q_OBJECT
private slots:
    void open_data();
    void open();
    void openCancelAndDialogMemory();
    void saveAfterStartup();
    void saveReadOnlyTarget();
    void saveOptionsGoesToStartFolder();
    void saveOptionsKeepsLevelAbove100();
    void exportEqualsCommandLine_data();
    void exportEqualsCommandLine();
    void exportSetsEqualCommandLine_data();
    void exportSetsEqualCommandLine();
    void exportDialogMemoryAndFailure();
    void unicodeCaptionSaveOpenExport();
};

// Rows: preparation steps, status messages on, the file (empty: no file at all), the
// expected values, the expected error boxes, and the number of caption drawings the
// open makes.
void FilesTest::open_data() {
    // Each row must stream its values in the order of these columns and with their types; open()
    // fetches them by the names given here.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("statusOn");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<int>("draws");

    // The depth is shown as a share of half the height: 8 of 25 gives 32%. Before opening, the
    // slider stands at 30 with a minimum of 1, as the rows for failed opens expect, so 32 and a
    // minimum of 0 prove that the open refreshed both value and range.
    QTest::newRow("79-byte file") << QStringList{} << true << k79Bytes
                                  << QStringList{"ScrollBar3=32",     "ScrollBar3.min=0",
                                                 "ScrollBar3.max=99", "Edit3=32%",
                                                 "depth=8",           "status=Button loaded",
                                                 "updating=0"}
                                  << QStringList{} << 1;
    // 30 of 25 is 120%. The slider stops at its maximum of 99, while the read-out shows the true
    // share and the design keeps the depth from the file.
    QTest::newRow("depth 30, height 50")
        << QStringList{} << false << buttonFile({"6=30"})
        << QStringList{"ScrollBar3=99", "Edit3=120%", "depth=30"} << QStringList{} << 1;
    // 5 of half the height of 10 is exactly 100%, the smallest step past the slider's 99. The
    // percentage must be taken from the height in this file, not from the 50 that stood before.
    QTest::newRow("depth 5, height 10")
        << QStringList{} << false << buttonFile({"2=10", "6=5"})
        << QStringList{"ScrollBar3=99", "Edit3=100%", "depth=5", "ScrollBar2=10"} << QStringList{}
        << 1;
    // The width slider ends at 200, but the read-out and the design must keep 250; taking the
    // value back from the slider would shrink the opened button.
    QTest::newRow("width 250") << QStringList{} << false << buttonFile({"1=250"})
                               << QStringList{"ScrollBar1=200", "Edit1=250", "buttonwidth=250"}
                               << QStringList{} << 1;
    // Unlike width and depth, this read-out follows the limited slider and shows 99%, while the
    // design still holds the 150 from the file.
    QTest::newRow("light 150") << QStringList{} << false << buttonFile({"7=150"})
                               << QStringList{"ScrollBar7=99", "Edit7=99%", "light=150"}
                               << QStringList{} << 1;
    // Same limit as for the light, with the sign the offset read-out puts before positive values.
    QTest::newRow("texthorz 150") << QStringList{} << false << buttonFile({"16=150"})
                                  << QStringList{"ScrollBar8=99", "Edit9=+99%", "texthorz=150"}
                                  << QStringList{} << 1;
    // Offsets may be negative, and 0 and 255 are the ends of a colour's range. A colour above it
    // wraps to one byte instead of failing: 300 - 256 = 44.
    QTest::newRow("negative offset and colours")
        << QStringList{} << false << buttonFile({"17=-20", "3=0", "4=255", "13=300"})
        << QStringList{"ScrollBar9=-20", "Edit10=-20%", "Edit4=0", "Edit5=255", "textred=44"}
        << QStringList{} << 1;
    // In Text mode the sliders serve the caption, so an open has to return to Button mode and
    // restore the slider's 10 to 200 range before 120 can stand for the button's width.
    QTest::newRow("opened in Text mode")
        << QStringList{"btntxt=1"} << true << buttonFile({"1=120"})
        << QStringList{"mode=Button",       "status=Button loaded", "ScrollBar1=120",
                       "ScrollBar1.min=10", "ScrollBar1.max=200",   "Edit1=120",
                       "updating=0"}
        << QStringList{} << 1;
    // Two drawings are expected: one for the open itself and one more because the file changes the
    // caption box. In all rows that open successfully, the count is one plus the number of check
    // boxes whose state the file changes.
    QTest::newRow("caption switch 0 while on")
        << QStringList{} << false << buttonFile({"8=0", "9="})
        << QStringList{"textbutton=0",         "buttontext=",         "Edit8=",
                       "Edit8.enabled=0",      "Font.enabled=0",      "btntxt.enabled=0",
                       "ScrollBar8.enabled=0", "CheckBox4.enabled=0", "mode=Button"}
        << QStringList{} << 2;
    // The opposite direction: the box is cleared first, so the file has to switch it on, enable
    // the caption controls again and bring in its own text.
    QTest::newRow("caption switch 1 while off")
        << QStringList{"textbutton=0"} << false << buttonFile({"9=Hello"})
        << QStringList{"textbutton=1", "buttontext=Hello", "Edit8=Hello", "Edit8.enabled=1",
                       "btntxt.enabled=1"}
        << QStringList{} << 2;
    QTest::newRow("fontbold 1 with the box unchecked")
        << QStringList{} << false << buttonFile({"18=1", "20=1"})
        << QStringList{"CheckBox4=1", "fontbold=1", "CheckBox2=1", "fontunderline=1", "CheckBox3=0"}
        << QStringList{} << 3;
    // The step sets italic before the count starts. The file then clears that one box, giving 1 +
    // 1 = 2 drawings; a read that only ever switched styles on would fail here.
    QTest::newRow("style boxes switched off by the file")
        << QStringList{"CheckBox3=1"} << false << k79Bytes
        << QStringList{"CheckBox3=0", "fontitalic=0"} << QStringList{} << 2;
    // A file that fails part-way changes nothing: design, sliders, read-outs, caption
    // controls and preview stay as they were, and nothing is drawn.
    QTest::newRow("malformed line 3")
        << QStringList{} << true << buttonFile({"1=120", "2=40", "3=abc"})
        << QStringList{"buttonwidth=80", "buttonheight=50", "red=150",   "ScrollBar1=80",
                       "Edit1=80",       "ScrollBar2=50",   "Edit2=50",  "Edit3=30%",
                       "depth=8",        "status= ",        "updating=0"}
        << QStringList{"Ungültige numerische Eingabe.\n{design.tl2}"} << 0;
    QTest::newRow("malformed after the caption switch")
        << QStringList{} << false << buttonFile({"8=0", "9=", "10=Courier", "12=x"})
        << QStringList{"textbutton=1",  "Edit8.enabled=1", "buttontext=text", "Edit8=text",
                       "textheight=36", "fontname=Arial",  "Edit1=80"}
        << QStringList{"Ungültige numerische Eingabe.\n{design.tl2}"} << 0;
    QTest::newRow("malformed after edits, in Text mode")
        << QStringList{"ScrollBar1=120", "ScrollBar4=30", "ScrollBar8=-40",
                       "Edit8=kept",     "btntxt=1",      "ScrollBar2=90"}
        << true << buttonFile({"1=20", "8=0", "16=7", "20=x"})
        << QStringList{"buttonwidth=120", "red=30",     "texthorz=-40",  "buttontext=kept",
                       "textheight=90",   "mode=Text",  "ScrollBar2=90", "Edit2=90",
                       "Edit9=-40%",      "Edit8=kept", "textbutton=1",  "status= ",
                       "updating=0"}
        << QStringList{"Ungültige numerische Eingabe.\n{design.tl2}"} << 0;
    // The empty array tells open() to write no file. The slider keeps its start-up value of 30 and
    // minimum of 1, which a successful open would have changed.
    QTest::newRow("missing file") << QStringList{} << true << QByteArray()
                                  << QStringList{"buttonwidth=80", "depth=8", "ScrollBar3=30",
                                                 "ScrollBar3.min=1", "status= "}
                                  << QStringList{"Datei nicht gefunden.\n{design.tl2}"} << 0;
}

void FilesTest::open() {
    QFETCH(QStringList, steps);
    QFETCH(bool, statusOn);
    QFETCH(QByteArray, file);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, errors);
    QFETCH(int, draws);
    // Declared before the window, which is given its address: locals are destroyed in reverse
    // order, so the counter outlives the window.
    CountingText text;
    Started s = start(optionsBytes(0, statusOn ? 1 : 0, 0, 0), &text);
    DesignerWindow& f = *s.form;
    apply(f, steps);
    // A row with no bytes stands for a missing file, so nothing is written and the dialog's answer
    // leads to a name that does not exist.
    if (!file.isEmpty()) {
        s.folder->write("design.tl2", file);
    }
    s.dialogs->fileAnswers.push_back({s.folder->file("design")}); // the dialog adds ".tl2"
    // Taken after the preparation steps, so that their drawings do not count towards the row's
    // number.
    const int before = text.calls;
    const tessaly::Surface previous = f.surface();
    ctl<QPushButton>(f, "Load")->click();
    // The expected texts hold the file name in braces; expand() turns them into the form the
    // window reports for this run's folder.
    QCOMPARE(s.errors->texts, s.folder->expand(errors));
    // firstDifference() returns an empty string when the pictures agree, so a failed open must
    // leave the surface exactly as it was before the click.
    if (!errors.isEmpty()) {
        QCOMPARE(firstDifference(f.surface(), previous, tessaly::Surface::kClientArea), QString());
    }
    QCOMPARE(mismatches(f, expected), QString());
    // Compared before the reference picture below is rendered, so that rendering cannot enter the
    // count.
    QCOMPARE(text.calls - before, draws);
    // The whole client area: wide buttons reach beyond the preview area.
    const auto reference = coreRender(f, f.state().design);
    QCOMPARE(firstDifference(f.surface(), *reference, tessaly::Surface::kClientArea), QString());
}

void FilesTest::openCancelAndDialogMemory() {
    CountingText text;
    Started s = start(optionsBytes(0, 1, 0, 0), &text);
    DesignerWindow& f = *s.form;
    const tessaly::ButtonDesign design = f.state().design;
    // A marker text: if cancelling wrote any status message, the "x" would be gone.
    ctl<StatusBar>(f, "StatusBar1")->setText("x");
    const int before = text.calls;
    ctl<QPushButton>(f, "Load")->click(); // no answer: cancelled
    QVERIFY(f.state().design == design);
    QCOMPARE(text.calls, before);
    QCOMPARE(ctl<StatusBar>(f, "StatusBar1")->text(), QStringLiteral("x"));
    QVERIFY(s.errors->texts.isEmpty());

    // The dialog proposes the name last chosen in it; the save dialog proposes the
    // document's file (the one just opened), then the name last chosen in it.
    s.folder->write("one.tl2", k79Bytes);
    s.dialogs->fileAnswers.push_back({s.folder->file("one.tl2")});
    ctl<QPushButton>(f, "Load")->click();
    // No answer is queued for this click, so the dialog is cancelled; it is opened only to record
    // which name it proposes. The second click on Save below works the same way.
    ctl<QPushButton>(f, "Load")->click();
    s.dialogs->fileAnswers.push_back({s.folder->file("two")});
    ctl<QPushButton>(f, "Save")->click();
    ctl<QPushButton>(f, "Save")->click();
    // The entries in order: 0 the cancelled open, 1 the open of one.tl2, 2 the cancelled open
    // after it, 3 the save to "two", 4 the cancelled save. The indexes below rely on this
    // sequence.
    QCOMPARE(s.dialogs->shownFiles.size(), 5);
    QCOMPARE(s.dialogs->shownFiles[0].fileName, QString());
    QCOMPARE(s.dialogs->shownFiles[2].fileName, s.folder->file("one.tl2"));
    QCOMPARE(s.dialogs->shownFiles[2].title, QStringLiteral("Open Tessaly2 file"));
    QCOMPARE(s.dialogs->shownFiles[2].filter, QStringLiteral("Tessaly2 file|*.tl2"));
    QCOMPARE(s.dialogs->shownFiles[3].fileName, s.folder->file("one.tl2"));
    // The answer was "two", yet the name remembered carries the extension, matching the file that
    // was written.
    QCOMPARE(s.dialogs->shownFiles[4].fileName, s.folder->file("two.tl2"));
    QCOMPARE(s.dialogs->shownFiles[4].title, QStringLiteral("Save Tessaly2 file"));
    QVERIFY(s.dialogs->shownFiles[4].kind == FileDialogState::Kind::Save);
    QVERIFY(QFile::exists(s.folder->file("two.tl2")));
}

void FilesTest::saveAfterStartup() {
    Started s = start(optionsBytes(0, 1, 0, 0));
    DesignerWindow& f = *s.form;
    s.dialogs->fileAnswers.push_back({s.folder->file("button")});
    ctl<QPushButton>(f, "Save")->click();
    QVERIFY(s.errors->texts.isEmpty());
    // The design is untouched since start-up, so any difference means that a default or the file
    // format has changed.
    QCOMPARE(s.folder->read("button.tl2"), k79Bytes);
    QCOMPARE(k79Bytes.size(), 79);
    QCOMPARE(ctl<StatusBar>(f, "StatusBar1")->text(), QStringLiteral("Button saved"));

    // Replaced without a question; the caption switch is written from the box.
    ctl<QCheckBox>(f, "textbutton")->setChecked(false);
    s.dialogs->fileAnswers.push_back({s.folder->file("button.tl2")});
    ctl<QPushButton>(f, "Save")->click();
    QCOMPARE(s.folder->read("button.tl2"), buttonFile({"8=0", "9="}));
}

void FilesTest::saveReadOnlyTarget() {
    Started s = start(optionsBytes(0, 1, 0, 0));
    DesignerWindow& f = *s.form;
    const QString target = s.folder->file("locked.tl2");
    s.folder->write("locked.tl2", "old content");
    // Taking away the write permission makes the save fail on a file that exists, so the test can
    // also check that the old content is still there afterwards.
    QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                              QFileDevice::ReadOther));
    ctl<StatusBar>(f, "StatusBar1")->setText("x");
    s.dialogs->fileAnswers.push_back({target});
    ctl<QPushButton>(f, "Save")->click();
    QCOMPARE(s.errors->texts, s.folder->expand({"Dateizugriff verweigert.\n{locked.tl2}"}));
    QCOMPARE(ctl<StatusBar>(f, "StatusBar1")->text(), QStringLiteral("x"));
    QCOMPARE(s.folder->read("locked.tl2"), QByteArray("old content"));
    // Makes the file writable again so that the folder can be removed; some platforms refuse to
    // delete a read-only file.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void FilesTest::saveOptionsGoesToStartFolder() {
    Started s = start(optionsBytes(0, 1, 0, 0));
    DesignerWindow& f = *s.form;
    ctl<QCheckBox>(f, "pressedbutton")->setChecked(true);
    ctl<TrackBar>(f, "TrackBar1")->setSliderPosition(25); // as a drag would move it
    QCOMPARE(f.state().options.compression, 25);

    // A second folder is needed to tell the start folder from the working directory, which are the
    // same until a dialog leads elsewhere.
    QTemporaryDir elsewhere;
    QFile design(elsewhere.filePath("far.tl2"));
    QVERIFY(design.open(QIODevice::WriteOnly));
    design.write(k79Bytes);
    // Closing flushes the bytes to disk; the window reads the file by its path in the next step.
    design.close();
    s.dialogs->fileAnswers.push_back({elsewhere.filePath("far.tl2")});
    ctl<QPushButton>(f, "Load")->click();
    QVERIFY(s.errors->texts.isEmpty());
    // The dialog moved the working directory, as the platform's dialogs do.
    QCOMPARE(QDir::currentPath(), QDir(elsewhere.path()).canonicalPath());

    ctl<QPushButton>(f, "saveoptions")->click();
    QVERIFY(s.errors->texts.isEmpty());
    // The arguments are the pressed switch, the status messages, progressive JPEG and the
    // compression level: 1 and 25 come from the changes above, the other two from the start.
    QCOMPARE(s.folder->read("tessaly2.opt"), optionsBytes(1, 1, 0, 25));
    QVERIFY(!QFile::exists(elsewhere.filePath("tessaly2.opt")));
    QCOMPARE(ctl<StatusBar>(f, "StatusBar1")->text(), QStringLiteral("Options File saved"));

    // With status messages off the bar is left alone.
    ctl<QCheckBox>(f, "messages")->setChecked(false);
    ctl<StatusBar>(f, "StatusBar1")->setText("x");
    ctl<QPushButton>(f, "saveoptions")->click();
    QCOMPARE(ctl<StatusBar>(f, "StatusBar1")->text(), QStringLiteral("x"));
    // The switch for the messages is itself one of the saved options, so the second field is now 0
    // while the rest stays as before.
    QCOMPARE(s.folder->read("tessaly2.opt"), optionsBytes(1, 0, 0, 25));
}

void FilesTest::saveOptionsKeepsLevelAbove100() {
    // A level of 200 is loaded and the track bar is never touched. Saving must write the level
    // that was read, not one limited to 100 on the way through the control.
    Started s = start(optionsBytes(0, 0, 1, 200));
    DesignerWindow& f = *s.form;
    ctl<QPushButton>(f, "saveoptions")->click();
    QCOMPARE(s.folder->read("tessaly2.opt"), optionsBytes(0, 0, 1, 200));
}

void FilesTest::exportEqualsCommandLine_data() {
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("status");
    QTest::newRow("JPEG") << "jpg" << false << 80 << "jpg"
                          << "Button exported in JPEG format";
    // A width of 81 is not a multiple of JPEG's 8-pixel blocks, whereas 80 is exactly ten, so this
    // row also covers a partly filled block at the right edge.
    QTest::newRow("JPEG and pressed, odd width")
        << "jpg" << true << 81 << "jpg"
        << "Button and pressed Button exported in JPEG format";
    QTest::newRow("bitmap") << "bmp" << false << 80 << "bmp"
                            << "Button exported in Bitmap format";
    // Bitmap rows are padded to a multiple of four bytes, so an odd width exercises padding that a
    // width of 80 can do without.
    QTest::newRow("bitmap and pressed, odd width")
        << "bmp" << true << 81 << "bmp"
        << "Button and pressed Button exported in Bitmap format";
}

void FilesTest::exportEqualsCommandLine() {
    QFETCH(QString, choice);
    QFETCH(bool, pressed);
    QFETCH(int, width);
    QFETCH(QString, extension);
    Started s = start(optionsBytes(pressed ? 1 : 0, 1, 1, 0));
    DesignerWindow& f = *s.form;
    apply(f, {"ScrollBar1=" + QString::number(width), "ScrollBar5=90", "ScrollBar8=-30"});
    // The level comes from the control, not from the options file, which starts at 0; the tool
    // gets the same 25 as a flag below.
    ctl<TrackBar>(f, "TrackBar1")->setSliderPosition(25);

    // The window's export; the typed extension does not decide the format.
    s.dialogs->fileAnswers.push_back(
        {s.folder->file("win.png"), tessaly::ExportChoices::filterIndex(choice.toStdString())});
    ctl<QPushButton>(f, "Export")->click();
    QVERIFY2(s.errors->texts.isEmpty(), qPrintable(s.errors->texts.join('|')));
    QTEST(ctl<StatusBar>(f, "StatusBar1")->text(), "status");
    // Exporting the pressed picture must not leave the preview pressed: the flag is cleared and
    // the surface again equals the normal look.
    QVERIFY(!f.state().render.pressedshown);
    const auto normal = coreRender(f, f.state().design);
    QCOMPARE(firstDifference(f.surface(), *normal, kPreview), QString());

    // The same design and options through the command-line tool.
    s.dialogs->fileAnswers.push_back({s.folder->file("design.tl2")});
    ctl<QPushButton>(f, "Save")->click();
    // Taken from the window's surface, since the system's face colour may differ between machines
    // and a fixed value would make the two outputs differ.
    const tessaly::Rgb face = f.surface().buttonFace();
    QStringList args{"--compression",
                     "25",
                     "--progressive",
                     "--face-colour",
                     QStringLiteral("%1,%2,%3").arg(face.r).arg(face.g).arg(face.b),
                     "--format",
                     extension};
    if (pressed) {
        args << "--pressed";
    }
    args << s.folder->file("design.tl2") << s.folder->file("cli." + extension);
    QProcess cli;
    cli.start(QStringLiteral(TESSALY_EXPORT_BINARY), args);
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitCode(), 0);

    const QByteArray fromWindow = s.folder->read("win." + extension);
    QVERIFY(!fromWindow.isEmpty());
    QVERIFY(fromWindow == s.folder->read("cli." + extension));
    const QByteArray pressedFromWindow = s.folder->read("winpressed." + extension);
    // Reading a file that is not there yields an empty array, so one comparison covers both cases:
    // without the option no pressed file may exist, with it the file must have content.
    QCOMPARE(pressedFromWindow.isEmpty(), !pressed);
    QVERIFY(pressedFromWindow == s.folder->read("clipressed." + extension));

    // The next press on the preview shows the pressed look as usual.
    pressShape(f, "Shape1", QPoint(112, 82));
    QVERIFY(f.state().render.pressedshown);
    const auto pressedLook = coreRender(f, f.state().design, true);
    QCOMPARE(firstDifference(f.surface(), *pressedLook, kPreview), QString());
}

// The filters after the two picture formats write what tessaly-export writes for the
// same design and options, file for file.
void FilesTest::exportSetsEqualCommandLine_data() {
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<QStringList>("cliArgs");
    QTest::addColumn<QStringList>("files"); // "X" stands for win or cli
    QTest::addColumn<QString>("status");
    QTest::newRow("PNG") << "png" << false << QStringList{"--format", "png"} << QStringList{"X.png"}
                         << "Button exported in PNG format";
    QTest::newRow("PNG and pressed") << "png" << true << QStringList{"--format", "png", "--pressed"}
                                     << QStringList{"X.png", "Xpressed.png"}
                                     << "Button and pressed Button exported in PNG format";
    QTest::newRow("PNG at 2x") << "png-2x" << false
                               << QStringList{"--format", "png", "--scale", "2"}
                               << QStringList{"X.png"}
                               << QStringLiteral("Button exported in PNG format at 2\u00d7");
    // The pressed option is on in this row, yet no separate pressed picture is listed; the file
    // count at the end of the test would reveal one.
    QTest::newRow("sheet") << "sheet" << true << QStringList{"--sheet", "--css", "--atlas"}
                           << QStringList{"X.png", "X.css", "X.json"}
                           << "Button exported as a button set";
    QTest::newRow("9-slice") << "nine-slice" << false
                             << QStringList{"--nine-slice", "--css", "--atlas"}
                             << QStringList{"X-normal.png",   "X-hover.png", "X-pressed.png",
                                            "X-disabled.png", "X.css",       "X.png",
                                            "X.json"}
                             << "Button exported as a 9-slice set";
}

void FilesTest::exportSetsEqualCommandLine() {
    QFETCH(QString, choice);
    QFETCH(bool, pressed);
    QFETCH(QStringList, cliArgs);
    QFETCH(QStringList, files);
    Started s = start(optionsBytes(pressed ? 1 : 0, 1, 0, 0));
    DesignerWindow& f = *s.form;
    apply(f, {"ScrollBar1=81", "ScrollBar5=90", "ScrollBar8=-30"});

    // The typed extension is replaced by .png, as every filter replaces it.
    s.dialogs->fileAnswers.push_back(
        {s.folder->file("win.jpg"), tessaly::ExportChoices::filterIndex(choice.toStdString())});
    ctl<QPushButton>(f, "Export")->click();
    QVERIFY2(s.errors->texts.isEmpty(), qPrintable(s.errors->texts.join('|')));
    QTEST(ctl<StatusBar>(f, "StatusBar1")->text(), "status");
    QVERIFY(!f.state().render.pressedshown);
    QVERIFY(!QFile::exists(s.folder->file("win.jpg")));

    s.dialogs->fileAnswers.push_back({s.folder->file("design.tl2")});
    ctl<QPushButton>(f, "Save")->click();
    const tessaly::Rgb face = f.surface().buttonFace();
    QStringList args = cliArgs;
    args << "--face-colour" << QStringLiteral("%1,%2,%3").arg(face.r).arg(face.g).arg(face.b)
         << s.folder->file("design.tl2") << s.folder->file("cli.png");
    QProcess cli;
    cli.start(QStringLiteral(TESSALY_EXPORT_BINARY), args);
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitCode(), 0);
    for (const QString& file : files) {
        // The capital X is the only one in each name, so replacing it gives the matching pair:
        // "X-hover.png" becomes "win-hover.png" and "cli-hover.png".
        QString win = file;
        QString fromCli = file;
        win.replace('X', "win");
        fromCli.replace('X', "cli");
        const QByteArray bytes = s.folder->read(win);
        QVERIFY2(!bytes.isEmpty(), qPrintable(win));
        QByteArray expected = s.folder->read(fromCli);
        // Only the text files are adjusted. Pictures are compared as they are, since replacing
        // bytes inside one could alter its data by chance.
        if (!file.endsWith(".png")) {
            // CSS and atlas name their pictures: win.png where the tool's say cli.png.
            expected.replace("cli", "win");
        }
        QVERIFY2(bytes == expected, qPrintable(win));
    }
    // Finds files nobody asked for: the loop above proves that each expected file exists, and the
    // equal count proves that there are no others.
    QCOMPARE(QDir(s.folder->file(".")).entryList({"win*"}, QDir::Files).size(), files.size());
}

void FilesTest::exportDialogMemoryAndFailure() {
    // The pressed option is on, which the failing export below depends on: a second file would be
    // due after the first.
    Started s = start(optionsBytes(1, 1, 0, 0));
    DesignerWindow& f = *s.form;
    const int bitmap = tessaly::ExportChoices::filterIndex("bmp");
    s.dialogs->fileAnswers.push_back({s.folder->file("my.new.button"), bitmap});
    ctl<QPushButton>(f, "Export")->click();
    // The dialog opens on JPG Picture and offers every export choice.
    QCOMPARE(s.dialogs->shownFiles.first().filterIndex, tessaly::ExportChoices::filterIndex("jpg"));
    QCOMPARE(s.dialogs->shownFiles.first().filter,
             QString::fromStdString(tessaly::ExportChoices::dialogFilter()));
    QCOMPARE(s.dialogs->shownFiles.first().defaultExt, QString());
    // Everything from the first dot on is replaced, not just the last part: "my.new.button"
    // becomes "my.bmp", and the pressed picture takes the same stem.
    QVERIFY(QFile::exists(s.folder->file("my.bmp")));
    QVERIFY(QFile::exists(s.folder->file("mypressed.bmp")));
    ctl<QPushButton>(f, "Export")->click(); // cancelled
    // The export dialog proposes the name as it was typed, not the name of the file written, and
    // stays on the filter last chosen.
    QCOMPARE(s.dialogs->shownFiles.last().fileName, s.folder->file("my.new.button"));
    QCOMPARE(s.dialogs->shownFiles.last().filterIndex, bitmap);

    // A folder that does not exist: the first file fails, nothing else happens.
    ctl<StatusBar>(f, "StatusBar1")->setText("x");
    const QString missing = s.folder->file("nowhere/b.jpg");
    s.dialogs->fileAnswers.push_back({missing, tessaly::ExportChoices::filterIndex("jpg")});
    ctl<QPushButton>(f, "Export")->click();
    // Exactly one message, though two pictures were due: the export stops at the first file that
    // cannot be created and does not try the pressed one.
    QCOMPARE(s.errors->texts,
             QStringList{QStringLiteral("Datei %1 kann nicht erstellt werden.").arg(missing)});
    QCOMPARE(ctl<StatusBar>(f, "StatusBar1")->text(), QStringLiteral("x"));
    QVERIFY(!f.state().render.pressedshown);
    const auto normal = coreRender(f, f.state().design);
    QCOMPARE(firstDifference(f.surface(), *normal, kPreview), QString());
}

// Supplies main() and the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file and its meta-object code needs
// the full class definition.
QTEST_MAIN(FilesTest)
#include "test_form1_files.moc"

// A caption in any script: Save writes its Windows-1252 form and its UTF-8 line, Open gives
// it back, and the window's export is byte for byte the exporter's for the saved file and
// for the same caption given as a flag.
void FilesTest::unicodeCaptionSaveOpenExport() {
    // Six Cyrillic letters, a space and two CJK characters. Apart from the space, none of them
    // exists in Windows-1252.
    const QString caption = QStringLiteral("\u041a\u0443\u043f\u0438\u0442\u044c \u8cfc\u5165");
    Started s = start(optionsBytes(0, 1, 0, 0));
    DesignerWindow& f = *s.form;
    apply(f, {"Edit8=" + caption});
    s.dialogs->fileAnswers.push_back({s.folder->file("buy")});
    ctl<QPushButton>(f, "Save")->click();
    QVERIFY2(s.errors->texts.isEmpty(), qPrintable(s.errors->texts.join('|')));
    QCOMPARE(s.folder->read("buy.tl2"),
             buttonFile({"9=?????? ??"}) + "caption=" + caption.toUtf8() + "\r\n");
    s.dialogs->fileAnswers.push_back(
        {s.folder->file("win.png"), tessaly::ExportChoices::filterIndex("png")});
    ctl<QPushButton>(f, "Export")->click();
    QVERIFY2(s.errors->texts.isEmpty(), qPrintable(s.errors->texts.join('|')));

    // Replaces the caption before loading, so that the text found afterwards can only have come
    // from the file.
    apply(f, {"Edit8=other"});
    s.dialogs->fileAnswers.push_back({s.folder->file("buy.tl2")});
    ctl<QPushButton>(f, "Load")->click();
    QCOMPARE(ctl<QLineEdit>(f, "Edit8")->text(), caption);
    QCOMPARE(QString::fromStdString(f.state().design.buttontext), caption);

    const QByteArray fromWindow = s.folder->read("win.png");
    QVERIFY(!fromWindow.isEmpty());
    // The first run takes the caption from the saved file, the second from the flag without a
    // design file. The second can match only because the window's design differs from the start-up
    // one in nothing but the caption.
    const QList<QStringList> runs = {
        {s.folder->file("buy.tl2"), s.folder->file("file.png")},
        {"--caption", caption, s.folder->file("flag.png")},
    };
    for (const QStringList& args : runs) {
        QProcess cli;
        cli.start(QStringLiteral(TESSALY_EXPORT_BINARY), args);
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 0);
        // The output path is the last argument in both runs; read() takes a name inside the
        // folder, so the path is cut down to its file name.
        QVERIFY2(s.folder->read(QFileInfo(args.last()).fileName()) == fromWindow,
                 qPrintable(args.join(' ')));
    }
}

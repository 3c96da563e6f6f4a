// Faults of the designer window a user meets, and their mends: paint of a large design
// left beside the preview, a design dropped on the caption box, export names (the whole
// name kept by the program's own filters, names starting with a dot refused), error
// boxes that name their file, the question before a set replaces its companion files,
// caption characters Windows-1252 cannot hold, the options file in the configuration
// folder, the command line's "--", and the sliders' focus.

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <QUrl>

#include <algorithm>
#include <iterator>

#include "app/widgets/hintcontroller.h"
#include "app/widgets/optionslocation.h"
#include "app/widgets/shapewidget.h"
#include "app/widgets/startarguments.h"
#include "core/base/errortext.h"
#include "core/sets/exportchoices.h"
#include "formfixture.h"

using namespace formtest;

namespace {

/// A button file of the start-up design with some lines replaced ("line=value").
QByteArray buttonFile(const QStringList& replacements = {}) {
    QStringList lines{"80", "50", "150", "150", "150", "8",  "70", "1", "text", "Arial",
                      "10", "36", "0",   "0",   "0",   "10", "5",  "0", "0",    "0"};
    for (const QString& r : replacements) {
        lines[r.section('=', 0, 0).toInt() - 1] = r.section('=', 1);
    }
    return (lines.join("\r\n") + "\r\n").toLatin1();
}

/// Drags a file over target and drops it there, as a file manager does (its path goes
/// along as text too); returns whether the drag was accepted. The open comes from the
/// event loop, after the drop.
bool dropOn(QWidget* target, const QString& path) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    mime.setText(path);
    const QPoint at(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(target, &enter);
    QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    QCoreApplication::processEvents();
    return enter.isAccepted();
}

/// The files of the folder, hidden ones included, sorted.
QStringList filesIn(const StartFolder& folder) {
    return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

class MendsTest : public QObject {
    Q_OBJECT
private slots:
    void noStalePaint_data();
    void noStalePaint();
    void dropAnywhereOpens_data();
    void dropAnywhereOpens();
    void exportNames_data();
    void exportNames();
    void dotNamesRefused_data();
    void dotNamesRefused();
    void errorBoxesNameTheirFile();
    void setCompanionsAskOnce_data();
    void setCompanionsAskOnce();
    void captionAnyText_data();
    void captionAnyText();
    void configOptions();
    void startArguments_data();
    void startArguments();
    void slidersShowFocus();
    void mnemonics_data();
    void mnemonics();
    void spaceHeldOnThePreview();
};

// A design larger than the preview area draws beyond it; the next full render leaves
// nothing of it anywhere: the window's pixels equal those of the last design drawn alone.
void MendsTest::noStalePaint_data() {
    QTest::addColumn<QByteArray>("big");
    QTest::addColumn<QStringList>("then"); // "open" (the start-up design), "press", or a step
    QTest::newRow("1000 x 1000, then a small design opened")
        << buttonFile({"1=1000", "2=1000"}) << QStringList{"open"};
    QTest::newRow("pressed, released, then a small design opened")
        << buttonFile({"1=1000", "2=1000"}) << QStringList{"press", "open"};
    QTest::newRow("wide, then narrowed by the slider")
        << buttonFile({"1=1000", "2=60"}) << QStringList{"ScrollBar1=100"};
    QTest::newRow("tall, then its colour changed and a small design opened")
        << buttonFile({"1=100", "2=900"}) << QStringList{"ScrollBar4=20", "open"};
}

void MendsTest::noStalePaint() {
    QFETCH(QByteArray, big);
    QFETCH(QStringList, then);
    Started s = start();
    DesignerWindow& f = *s.form;
    s.folder->write("big.tl2", big);
    s.folder->write("small.tl2", buttonFile());
    f.openFile(s.folder->file("small.tl2"));
    // (The first grab polishes what was never shown; the second is the window's look.)
    f.grab();
    const QImage before = f.grab().toImage().convertToFormat(QImage::Format_RGB32);
    f.openFile(s.folder->file("big.tl2"));
    QVERIFY2(s.errors->texts.isEmpty(), qPrintable(s.errors->texts.join('|')));
    // The large design does reach beyond the preview area.
    const auto drawnBig = coreRender(f, f.state().design);
    const auto drawnSmall = coreRender(f, tessaly::ButtonDesign{});
    const tessaly::Rect beyond[] = {
        {0, 0, 481, 10}, {0, 176, 481, 387}, {0, 0, 130, 387}, {352, 0, 481, 387}};
    QVERIFY(std::any_of(std::begin(beyond), std::end(beyond), [&](const tessaly::Rect& r) {
        return !firstDifference(*drawnBig, *drawnSmall, r).isEmpty();
    }));
    for (const QString& step : then) {
        if (step == "open") {
            f.openFile(s.folder->file("small.tl2"));
        } else if (step == "press") {
            pressShape(f, "Shape1", QPoint(112, 82));
            QVERIFY(f.state().render.pressedshown);
            releaseShape(f, "Shape1");
        } else {
            apply(f, {step});
        }
    }
    QVERIFY2(s.errors->texts.isEmpty(), qPrintable(s.errors->texts.join('|')));
    const auto alone = coreRender(f, f.state().design);
    QCOMPARE(firstDifference(f.surface(), *alone, tessaly::Surface::kClientArea), QString());

    // What the window shows: the same as before the large design came.
    if (then.last() == "open") {
        const QImage shown = f.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), before.size());
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                if (shown.pixel(x, y) != before.pixel(x, y)) {
                    QFAIL(qPrintable(QStringLiteral("(%1, %2) differs").arg(x).arg(y)));
                }
            }
        }
    }
}

// A design file dropped on any control, the caption box above all, opens it; the
// caption box does not take its path as text.
void MendsTest::dropAnywhereOpens_data() {
    QTest::addColumn<QString>("target"); // empty: the window between the controls
    QTest::newRow("window") << QString();
    QTest::newRow("caption box") << "Edit8";
    QTest::newRow("read-out") << "Edit1";
    QTest::newRow("Open button") << "Load";
    QTest::newRow("slider") << "ScrollBar3";
    QTest::newRow("preview frame") << "Shape1";
}

void MendsTest::dropAnywhereOpens() {
    QFETCH(QString, target);
    Started s = start(optionsBytes(0, 1, 0, 0));
    DesignerWindow& f = *s.form;
    s.folder->write("dropped.tl2", buttonFile({"1=120", "9=dropped"}));
    QWidget* on = target.isEmpty() ? static_cast<QWidget*>(&f) : ctl(f, qPrintable(target));
    QVERIFY(dropOn(on, s.folder->file("dropped.tl2")));
    QVERIFY2(s.errors->texts.isEmpty(), qPrintable(s.errors->texts.join('|')));
    QCOMPARE(mismatches(f, {"buttonwidth=120", "Edit8=dropped", "buttontext=dropped",
                            "status=Button loaded"}),
             QString());

    // Anything else dropped on the caption box is still the box's own business.
    auto* box = ctl<QLineEdit>(f, "Edit8");
    QMimeData text;
    text.setText(QStringLiteral("words"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(box, &enter);
    QVERIFY(enter.isAccepted());
    s.folder->write("picture.jpg", "not a design");
    QVERIFY(!dropOn(&f, s.folder->file("picture.jpg")));
    QCOMPARE(f.state().design.buttonwidth, 120u);
}

// JPG and Bitmap cut the chosen name at its first dot, as they always did; the program's
// own filters keep the whole name and replace only a picture extension.
void MendsTest::exportNames_data() {
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("written");
    QTest::newRow("JPG cuts") << "jpg"
                              << "my.new.button" << QStringList{"my.jpg"};
    QTest::newRow("Bitmap cuts") << "bmp"
                                 << "my.new.button.bmp" << QStringList{"my.bmp"};
    QTest::newRow("PNG keeps") << "png"
                               << "my.new.button" << QStringList{"my.new.button.png"};
    QTest::newRow("PNG replaces .jpg") << "png"
                                       << "my.v2.jpg" << QStringList{"my.v2.png"};
    QTest::newRow("PNG at 2x keeps") << "png-2x"
                                     << "my.new.button" << QStringList{"my.new.button.png"};
    QTest::newRow("set keeps") << "sheet"
                               << "my.new.button.PNG"
                               << QStringList{"my.new.button.css", "my.new.button.json",
                                              "my.new.button.png"};
    QTest::newRow("9-slice keeps")
        << "nine-slice"
        << "my.new.button" << QStringList{"my.new.button-disabled.png", "my.new.button-hover.png",
                                          "my.new.button-normal.png",   "my.new.button-pressed.png",
                                          "my.new.button.css",          "my.new.button.json"};
}

void MendsTest::exportNames() {
    QFETCH(QString, choice);
    QFETCH(QString, typed);
    QFETCH(QStringList, written);
    const tessaly::ExportChoices::Choice* row = tessaly::ExportChoices::named(choice.toStdString());
    QVERIFY(row != nullptr);
    Started s = start();
    DesignerWindow& f = *s.form;
    s.dialogs->fileAnswers.push_back(
        {s.folder->file(typed), tessaly::ExportChoices::filterIndex(row->name)});
    ctl<QPushButton>(f, "Export")->click();
    QVERIFY2(s.errors->texts.isEmpty(), qPrintable(s.errors->texts.join('|')));
    QStringList files = filesIn(*s.folder);
    files.removeAll(QStringLiteral("tessaly2.opt"));
    // Every file the filter writes is named after the chosen name as the rule makes it.
    for (const QString& name : written) {
        QVERIFY2(files.contains(name), qPrintable(name + " missing from " + files.join(' ')));
    }
    const QString stem = written.first().section('.', 0, -2).section('-', 0, 0);
    for (const QString& name : files) {
        const bool cut = row->naming == tessaly::ExportChoices::Naming::CutAtFirstDot;
        QVERIFY2(name.startsWith(stem.section('.', 0, cut ? 0 : 2)), qPrintable(name));
    }
    // The dialog says how names are made.
    const QString help = s.dialogs->shownFiles.first().help;
    QVERIFY(help.contains(QStringLiteral("my.new.button gives my.jpg")));
    QVERIFY(help.contains(QStringLiteral("my.new.button gives my.new.button.png")));
}

// A name whose file-name part starts with a dot would be cut to nothing: every filter
// refuses it with a message and writes nothing.
void MendsTest::dotNamesRefused_data() {
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<QString>("typed");
    for (const tessaly::ExportChoices::Choice& choice : tessaly::ExportChoices::all()) {
        const int filter = tessaly::ExportChoices::filterIndex(choice.name);
        QTest::addRow("%s, .hidden", choice.name.c_str()) << filter << ".hidden";
        QTest::addRow("%s, .png", choice.name.c_str()) << filter << ".png";
    }
}

void MendsTest::dotNamesRefused() {
    QFETCH(int, filterIndex);
    QFETCH(QString, typed);
    Started s = start(optionsBytes(1, 1, 0, 0));
    DesignerWindow& f = *s.form;
    ctl<StatusBar>(f, "StatusBar1")->setText(QStringLiteral("x"));
    s.dialogs->fileAnswers.push_back({s.folder->file(typed), filterIndex});
    ctl<QPushButton>(f, "Export")->click();
    QCOMPARE(s.errors->texts, QStringList{QString::fromStdString(tessaly::messageBoxText(
                                  tessaly::dotExportNameText(typed.toStdString())))});
    QVERIFY(s.errors->texts.first().startsWith(
        QStringLiteral("The file name \"%1\" starts with a dot").arg(typed)));
    QCOMPARE(filesIn(*s.folder), QStringList{"tessaly2.opt"});
    QCOMPARE(ctl<StatusBar>(f, "StatusBar1")->text(), QStringLiteral("x"));
    QVERIFY(!f.state().render.pressedshown);
}

// "tessaly missing.tl2" in a new folder: two boxes with the described text, each naming
// its own file beneath it.
void MendsTest::errorBoxesNameTheirFile() {
    Started s = start(std::nullopt);
    s.form->openFile(QStringLiteral("missing.tl2"));
    QCOMPARE(s.errors->texts, s.folder->expand({"Datei nicht gefunden.\n{tessaly2.opt}",
                                                "Datei nicht gefunden.\n{missing.tl2}"}));
    // Save Options into a start folder that has gone.
    QVERIFY(QDir(s.folder->path()).removeRecursively());
    ctl<QPushButton>(*s.form, "saveoptions")->click();
    QCOMPARE(s.errors->texts.size(), 3);
    QVERIFY2(
        s.errors->texts.last().endsWith(QStringLiteral(".\n") + s.folder->file("tessaly2.opt")),
        qPrintable(s.errors->texts.last()));
}

// A set exported from the window asks once before it replaces the files it writes
// beside the chosen one, naming those that exist; the chosen file itself is replaced
// without a question, as every export replaces it.
void MendsTest::setCompanionsAskOnce_data() {
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<int>("answer"); // -1: no question expected, 0: no, 1: yes
    QTest::addColumn<QString>("question");
    QTest::newRow("sheet, nothing there") << "sheet" << QStringList{} << -1 << QString();
    QTest::newRow("sheet, only the chosen file")
        << "sheet" << QStringList{"set.png"} << -1 << QString();
    QTest::newRow("sheet, CSS and atlas, no")
        << "sheet" << QStringList{"set.css", "set.json"} << 0
        << "These files beside the export already exist:\n\nset.css\nset.json\n\nReplace them?";
    QTest::newRow("sheet, atlas, yes")
        << "sheet" << QStringList{"set.json"} << 1
        << "This file beside the export already exists:\n\nset.json\n\nReplace them?";
    QTest::newRow("9-slice, one picture, no")
        << "nine-slice" << QStringList{"set-hover.png"} << 0
        << "This file beside the export already exists:\n\nset-hover.png\n\nReplace them?";
}

void MendsTest::setCompanionsAskOnce() {
    QFETCH(QString, choice);
    QFETCH(QStringList, existing);
    QFETCH(int, answer);
    QFETCH(QString, question);
    Started s = start(optionsBytes(0, 1, 0, 0));
    DesignerWindow& f = *s.form;
    for (const QString& name : existing) {
        s.folder->write(name, "old");
    }
    if (answer >= 0) {
        s.dialogs->confirmAnswers.push_back(answer == 1);
    }
    s.dialogs->fileAnswers.push_back(
        {s.folder->file("set.png"), tessaly::ExportChoices::filterIndex(choice.toStdString())});
    ctl<QPushButton>(f, "Export")->click();
    QVERIFY2(s.errors->texts.isEmpty(), qPrintable(s.errors->texts.join('|')));
    QCOMPARE(s.dialogs->shownQuestions, answer < 0 ? QStringList{} : QStringList{question});
    const bool written = answer != 0;
    for (const QString& name : existing) {
        QCOMPARE(s.folder->read(name) == "old", !written && name != "set.png");
    }
    QCOMPARE(QFile::exists(s.folder->file("set.css")), written || existing.contains("set.css"));
    if (written) {
        QVERIFY(valueOf(f, "status").startsWith(QStringLiteral("Button exported as")));
    } else {
        QCOMPARE(valueOf(f, "status"), QStringLiteral(" "));
    }
}

// The caption box takes any text: the design holds it as typed, the box keeps its
// normal look, and nothing in the status bar speaks of a character set.
void MendsTest::captionAnyText_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("Windows-1252") << QStringLiteral("5 \u20ac \u00fc");
    QTest::newRow("Cyrillic") << QStringLiteral("\u041a\u0443\u043f\u0438\u0442\u044c");
    QTest::newRow("Japanese") << QStringLiteral("\u8cfc\u5165");
    QTest::newRow("Arabic") << QStringLiteral("\u0634\u0631\u0627\u0621");
    QTest::newRow("emoji") << QStringLiteral("OK \U0001F44D");
}

void MendsTest::captionAnyText() {
    QFETCH(QString, typed);
    Started s = start(optionsBytes(0, 1, 0, 0));
    DesignerWindow& f = *s.form;
    auto* box = ctl<QLineEdit>(f, "Edit8");
    const QColor normal = box->palette().color(QPalette::Base);
    apply(f, {"Edit8=" + typed});
    QCOMPARE(QString::fromStdString(f.state().design.buttontext), typed);
    QCOMPARE(box->palette().color(QPalette::Base), normal);
    QCOMPARE(HintController::hint(box), QString());
}

// --config-options: the options file in $XDG_CONFIG_HOME/tessaly; none there is no
// error, Save Options makes folder and file, and the next start reads it.
void MendsTest::configOptions() {
    QTemporaryDir config;
    QVERIFY(config.isValid());
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const QString file = config.filePath(QStringLiteral("tessaly/tessaly2.opt"));
    {
        StartFolder folder;
        ScriptedDialogs dialogs;
        ErrorCapture errors;
        DesignerWindow f(&dialogs, nullptr, nullptr, OptionsLocation::configFolder());
        QCOMPARE(errors.texts, QStringList{});
        ctl<QCheckBox>(f, "messages")->setChecked(true);
        ctl<QPushButton>(f, "saveoptions")->click();
        QCOMPARE(errors.texts, QStringList{});
        QCOMPARE(valueOf(f, "status"), QStringLiteral("Options File saved"));
        QVERIFY(QFile::exists(file));
        QVERIFY(!QFile::exists(folder.file("tessaly2.opt")));
    }
    {
        StartFolder folder;
        folder.write("tessaly2.opt", optionsBytes(1, 0, 0, 0)); // not looked at
        ScriptedDialogs dialogs;
        ErrorCapture errors;
        DesignerWindow f(&dialogs, nullptr, nullptr, OptionsLocation::configFolder());
        QCOMPARE(errors.texts, QStringList{});
        QCOMPARE(mismatches(f, {"showstatus=1", "exportpressed=0"}), QString());
    }
    {
        // A configuration file that cannot be read is reported, naming it.
        QVERIFY(QFile::remove(file));
        QVERIFY(QDir().mkpath(file));
        StartFolder folder;
        ScriptedDialogs dialogs;
        ErrorCapture errors;
        DesignerWindow f(&dialogs, nullptr, nullptr, OptionsLocation::configFolder());
        QCOMPARE(errors.texts, QStringList{QStringLiteral("Dateizugriff verweigert.\n") + file});
    }
    if (previous.isNull()) {
        qunsetenv("XDG_CONFIG_HOME");
    } else {
        qputenv("XDG_CONFIG_HOME", previous);
    }
}

void MendsTest::startArguments_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("configOptions");
    QTest::addColumn<QString>("file");
    QTest::newRow("nothing") << QStringList{} << true << false << QString();
    QTest::newRow("a file") << QStringList{"ok.tl2"} << true << false << "ok.tl2";
    QTest::newRow("config options and a file")
        << QStringList{"--config-options", "ok.tl2"} << true << true << "ok.tl2";
    QTest::newRow("a file starting with -, after --")
        << QStringList{"--", "-odd.tl2"} << true << false << "-odd.tl2";
    QTest::newRow("an option's name as a file, after --")
        << QStringList{"--config-options", "--", "--config-options"} << true << true
        << "--config-options";
    QTest::newRow("a file starting with -, without --")
        << QStringList{"-odd.tl2"} << false << false << QString();
    QTest::newRow("unknown option") << QStringList{"--open"} << false << false << QString();
    QTest::newRow("two files") << QStringList{"a.tl2", "--", "b.tl2"} << false << false
                               << QString();
}

void MendsTest::startArguments() {
    QFETCH(QStringList, args);
    QFETCH(bool, valid);
    const std::optional<StartArguments> parsed = StartArguments::parse(args);
    QCOMPARE(parsed.has_value(), valid);
    if (parsed) {
        QTEST(parsed->configOptions, "configOptions");
        QTEST(parsed->file, "file");
    }
}

// A slider with the keyboard focus shows it.
void MendsTest::slidersShowFocus() {
    Started s = start();
    DesignerWindow& f = *s.form;
    f.show();
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    for (const char* name : {"ScrollBar1", "ScrollBar7", "ScrollBar9"}) {
        QWidget* bar = ctl(f, name);
        const QImage without = bar->grab().toImage();
        // Tab by Tab from "Open", as a keyboard user gets there.
        ctl(f, "Load")->setFocus();
        for (int tabs = 0; tabs < 60 && !bar->hasFocus(); ++tabs) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QVERIFY2(bar->hasFocus(), name);
        QVERIFY2(bar->grab().toImage() != without, name);
    }
}

// Alt and the underlined letter click a push button, whichever control has the focus.
void MendsTest::mnemonics_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Alt+O") << int(Qt::Key_O) << "Load"
                           << "&Open";
    QTest::newRow("Alt+S") << int(Qt::Key_S) << "Save"
                           << "&Save";
    QTest::newRow("Alt+E") << int(Qt::Key_E) << "Export"
                           << "&Export";
    QTest::newRow("Alt+P") << int(Qt::Key_P) << "saveoptions"
                           << "Save O&ptions";
    QTest::newRow("Alt+F") << int(Qt::Key_F) << "Font"
                           << "Select &Font";
    QTest::newRow("Alt+A") << int(Qt::Key_A) << "About"
                           << "&About";
    QTest::newRow("Alt+X") << int(Qt::Key_X) << "Exit"
                           << "E&xit";
}

void MendsTest::mnemonics() {
    QFETCH(int, key);
    QFETCH(QString, button);
    QFETCH(QString, caption);
    Started s = start();
    DesignerWindow& f = *s.form;
    QDialog about;
    QDialog promo;
    f.setInfoWindows(&about, &promo);
    f.show();
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    auto* target = ctl<QPushButton>(f, qPrintable(button));
    QCOMPARE(target->text(), caption);
    QCOMPARE(QKeySequence::mnemonic(target->text()), QKeySequence(Qt::ALT | Qt::Key(key)));
    if (button == "Exit") {
        return; // its click ends the program; the mnemonic is what is checked here
    }
    int clicks = 0;
    connect(target, &QPushButton::clicked, this, [&clicks] { ++clicks; });
    auto* box = ctl<QLineEdit>(f, "Edit8");
    box->setFocus();
    // The about window is modal: closed again as soon as it shows (the mnemonic's click
    // comes after a short pressed look, so the watch keeps running until then).
    QTimer closer;
    connect(&closer, &QTimer::timeout, &about, [&about] {
        if (about.isVisible()) {
            about.reject();
        }
    });
    closer.start(10);
    QTest::keyClick(box, Qt::Key(key), Qt::AltModifier);
    // A mnemonic clicks the button after its short pressed look.
    QTRY_COMPARE(clicks, 1);
    QCOMPARE(box->text(), QStringLiteral("text"));
}

// With the focus on the preview (the tab stop after Save Options), Space held shows the pressed
// look and its release the normal one; a click on the preview does not take the focus.
void MendsTest::spaceHeldOnThePreview() {
    Started s = start();
    DesignerWindow& f = *s.form;
    f.show();
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    auto* shape = ctl<ShapeWidget>(f, "Shape1");
    ctl(f, "saveoptions")->setFocus();
    QTest::keyClick(ctl(f, "saveoptions"), Qt::Key_Tab);
    QVERIFY(shape->hasFocus());
    QTest::keyPress(shape, Qt::Key_Space);
    QVERIFY(f.state().render.pressedshown);
    QCOMPARE(firstDifference(f.surface(), *coreRender(f, f.state().design, true), kPreview),
             QString());
    // Held: the repeats draw nothing new.
    QTest::keyPress(shape, Qt::Key_Space, Qt::NoModifier);
    QTest::keyRelease(shape, Qt::Key_Space);
    QVERIFY(!f.state().render.pressedshown);
    QCOMPARE(firstDifference(f.surface(), *coreRender(f, f.state().design), kPreview), QString());
    // Another key does nothing; the focus leaving ends a press.
    QTest::keyClick(shape, Qt::Key_A);
    QVERIFY(!f.state().render.pressedshown);
    QTest::keyPress(shape, Qt::Key_Space);
    QVERIFY(f.state().render.pressedshown);
    ctl(f, "Load")->setFocus();
    QVERIFY(!f.state().render.pressedshown);
    // A click on the preview shows the pressed look and leaves the focus where it was.
    QTest::mouseClick(shape, Qt::LeftButton, Qt::NoModifier, QPoint(112, 82));
    QVERIFY(ctl(f, "Load")->hasFocus());
    QCOMPARE(ctl<ShapeWidget>(f, "Shape2")->focusPolicy(), Qt::NoFocus);
}

QTEST_MAIN(MendsTest)
#include "test_form1_mends.moc"

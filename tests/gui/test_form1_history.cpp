// The design as a document: undo and redo of every kind of change, merged bursts, the
// file in the title, saving to the document's file, the question before unsaved changes
// are lost, and the recent files.

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QtTest>

#include <vector>

#include "app/widgets/scrollbar.h"
#include "formfixture.h"

using namespace formtest;

namespace {

/// The preview's pixels, copied.
std::vector<uint32_t> pixels(const DesignerWindow& f) {
    const tessaly::Surface& s = f.surface();
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < s.bounds().height(); ++y) {
        for (int32_t x = 0; x < s.bounds().width(); ++x) {
            out.push_back(s.pixel(x, y).argb());
        }
    }
    return out;
}

/// A button file of 120 x 40, red 40, caption "opened".
const QByteArray
    kOpened("120\r\n40\r\n40\r\n150\r\n150\r\n8\r\n70\r\n1\r\nopened\r\nArial\r\n10\r\n"
            "36\r\n0\r\n0\r\n0\r\n10\r\n5\r\n0\r\n0\r\n0\r\n");

QUndoStack& stack(DesignerWindow& f) {
    return f.history().stack();
}

void undoAll(DesignerWindow& f) {
    while (stack(f).canUndo()) {
        QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier);
    }
}

} // namespace

class HistoryTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void randomEditsUndoAndRedo();
    void burstsAreOneStep();
    void captionTypingFromTheBox();
    void openIsAStep();
    void title();
    void markerFollowsTheFile_data();
    void markerFollowsTheFile();
    void saveNames_data();
    void saveNames();
    void ctrlSSavesToTheDocument();
    void question_data();
    void question();
    void recentFiles();
};

void HistoryTest::initTestCase() {
    // The recent files go to the settings; never the user's own.
    static QTemporaryDir config;
    QVERIFY(config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
}

// A long random run of edits through the controls; undoing everything gives back the
// start's design and pixels, redoing everything the end's.
void HistoryTest::randomEditsUndoAndRedo() {
    Started s = start();
    DesignerWindow& f = *s.form;
    showActive(f);
    const tessaly::ButtonDesign startDesign = f.state().design;
    const std::vector<uint32_t> startPixels = pixels(f);
    const char* sliders[] = {"ScrollBar1", "ScrollBar2", "ScrollBar3", "ScrollBar4", "ScrollBar5",
                             "ScrollBar6", "ScrollBar7", "ScrollBar8", "ScrollBar9"};
    const char* boxes[] = {"CheckBox2", "CheckBox3", "CheckBox4", "textbutton"};
    QRandomGenerator random(20261216);
    for (int i = 0; i < 120; ++i) {
        switch (random.bounded(6)) {
        case 0:
        case 1: {
            auto* bar = ctl<ScrollBar>(f, sliders[random.bounded(9)]);
            if (bar->isEnabled()) {
                bar->setValue(random.bounded(bar->minimum(), bar->maximum() + 1));
            }
            break;
        }
        case 2: {
            auto* box = ctl<QCheckBox>(f, boxes[random.bounded(4)]);
            if (box->isEnabled()) {
                box->setChecked(!box->isChecked());
            }
            break;
        }
        case 3:
            if (ctl<QLineEdit>(f, "Edit8")->isEnabled()) {
                apply(f, {QStringLiteral("Edit8=cap %1").arg(i)});
            }
            break;
        case 4: {
            // The mode switch changes no design; the shared sliders then edit the caption.
            auto* radio = ctl<QRadioButton>(f, random.bounded(2) ? "btntxt" : "Button");
            if (radio->isEnabled()) {
                radio->setChecked(true);
            }
            break;
        }
        case 5: {
            FontDialogState font;
            font.face = random.bounded(2) ? QStringLiteral("DejaVu Sans") : QStringLiteral("Arial");
            font.pixelHeight = 20;
            font.weight = random.bounded(2) ? 700 : 400;
            font.italic = random.bounded(2) == 1;
            s.dialogs->fontAnswers.push_back(font);
            if (ctl<QPushButton>(f, "Font")->isEnabled()) {
                ctl<QPushButton>(f, "Font")->click();
            } else {
                s.dialogs->fontAnswers.clear();
            }
            break;
        }
        }
        // Every edit its own step, as edits seconds apart would be.
        f.history().breakMerge();
    }
    const tessaly::ButtonDesign endDesign = f.state().design;
    const std::vector<uint32_t> endPixels = pixels(f);
    QVERIFY(stack(f).count() > 50);
    QVERIFY(endDesign != startDesign);

    undoAll(f);
    QVERIFY(f.state().design == startDesign);
    QVERIFY(pixels(f) == startPixels);
    QVERIFY(!f.isWindowModified());
    while (stack(f).canRedo()) {
        QTest::keyClick(&f, Qt::Key_Y, Qt::ControlModifier);
    }
    QVERIFY(f.state().design == endDesign);
    QVERIFY(pixels(f) == endPixels);
    QVERIFY(f.isWindowModified());
    // The preview also equals the core's own picture of the design.
    QCOMPARE(firstDifference(f.surface(), *coreRender(f, endDesign),
                             tessaly::ButtonRenderer::kPreviewArea),
             QString());
}

// A drag, a run of key presses on one slider and typing are one step each; another
// control starts a new one.
void HistoryTest::burstsAreOneStep() {
    Started s = start();
    DesignerWindow& f = *s.form;
    showActive(f);
    auto* width = ctl<ScrollBar>(f, "ScrollBar1");
    width->setSliderDown(true);
    for (int v = 83; v <= 140; v += 3) {
        width->setSliderPosition(v);
    }
    width->setSliderDown(false);
    QCOMPARE(stack(f).count(), 1);
    width->setFocus();
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(width, Qt::Key_Right);
    }
    QCOMPARE(stack(f).count(), 2);
    ctl<ScrollBar>(f, "ScrollBar4")->setValue(10);
    QCOMPARE(stack(f).count(), 3);
    QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(valueOf(f, "buttonwidth"), QStringLiteral("140"));
    QCOMPARE(valueOf(f, "Edit1"), QStringLiteral("140"));
    QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(valueOf(f, "buttonwidth"), QStringLiteral("80"));
    QCOMPARE(valueOf(f, "ScrollBar1"), QStringLiteral("80"));
    // Changes that do not touch the design are no steps: options and the edit mode.
    ctl<QCheckBox>(f, "pressedbutton")->setChecked(true);
    ctl<QRadioButton>(f, "btntxt")->setChecked(true);
    QCOMPARE(stack(f).index(), 0);
}

// Ctrl+Z in the caption box undoes the window's last step (not the box's own typing),
// and Ctrl+Shift+Z and Ctrl+Y redo it.
void HistoryTest::captionTypingFromTheBox() {
    Started s = start();
    DesignerWindow& f = *s.form;
    showActive(f);
    auto* box = ctl<QLineEdit>(f, "Edit8");
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "Buy now");
    QCOMPARE(valueOf(f, "buttontext"), QStringLiteral("Buy now"));
    QCOMPARE(stack(f).count(), 1);
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(valueOf(f, "buttontext"), QStringLiteral("text"));
    QCOMPARE(box->text(), QStringLiteral("text"));
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(valueOf(f, "buttontext"), QStringLiteral("Buy now"));
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(box->text(), QStringLiteral("Buy now"));
}

// Undoing an Open brings back the design and the file before it.
void HistoryTest::openIsAStep() {
    Started s = start();
    DesignerWindow& f = *s.form;
    showActive(f);
    apply(f, {"ScrollBar4=10"});
    s.folder->write("first.tl2", kOpened);
    s.dialogs->saveAnswers.push_back(DialogSeam::SaveAnswer::Discard);
    f.openFile(s.folder->file("first.tl2"));
    QCOMPARE(valueOf(f, "buttontext"), QStringLiteral("opened"));
    QCOMPARE(f.fileName(), s.folder->file("first.tl2"));
    QVERIFY(!f.isWindowModified());
    QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(valueOf(f, "red"), QStringLiteral("10"));
    QCOMPARE(valueOf(f, "buttonwidth"), QStringLiteral("80"));
    QCOMPARE(f.fileName(), QString());
    QTest::keyClick(&f, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(valueOf(f, "buttonwidth"), QStringLiteral("120"));
    QCOMPARE(f.fileName(), s.folder->file("first.tl2"));
    QVERIFY(!f.isWindowModified());
}

void HistoryTest::title() {
    Started s = start();
    DesignerWindow& f = *s.form;
    showActive(f);
    QCOMPARE(f.windowTitle(), QStringLiteral("Tessaly 2.0"));
    QVERIFY(!f.isWindowModified());
    apply(f, {"ScrollBar1=100"});
    QVERIFY(f.isWindowModified());
    QCOMPARE(f.windowTitle(), QStringLiteral("Tessaly 2.0[*]"));
    s.dialogs->fileAnswers.push_back({s.folder->file("sale.tl2")});
    ctl<QPushButton>(f, "Save")->click();
    QCOMPARE(f.windowTitle(), QStringLiteral("sale.tl2[*] \u2013 Tessaly 2.0"));
    QVERIFY(!f.isWindowModified());
    apply(f, {"ScrollBar1=90"});
    QVERIFY(f.isWindowModified());
    // Back to the saved design: unmodified again.
    QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!f.isWindowModified());
}

// The modified marker says whether the document differs from its file, whatever the steps
// between: undoing back to a file's state (across the Open of another), or moving a slider
// back by hand, leaves nothing to save. Rows: steps, separated by ';' ("open a.tl2",
// "argument a.tl2" as the command line opens it, "save" as Ctrl+S, "undo", "redo", or a
// control=value), the marker after each ('*' modified, '-' not), and the title at the end.
void HistoryTest::markerFollowsTheFile_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("markers");
    QTest::addColumn<QString>("title");
    const QString a = QStringLiteral("a.tl2[*] \u2013 Tessaly 2.0");
    QTest::newRow("open A, change, open B, undo back to A")
        << "open a.tl2;ScrollBar1=100;open b.tl2;undo;undo"
        << "-*-*-" << a;
    QTest::newRow("and forward again to B")
        << "open a.tl2;ScrollBar1=100;open b.tl2;undo;undo;redo;redo"
        << "-*-*-*-"
        << "b.tl2[*] \u2013 Tessaly 2.0";
    QTest::newRow("the command line's open undone") << "argument a.tl2;undo"
                                                    << "--"
                                                    << "Tessaly 2.0";
    QTest::newRow("a change undone after the command line's open")
        << "argument a.tl2;ScrollBar4=7;undo"
        << "-*-" << a;
    QTest::newRow("a slider moved back by hand") << "ScrollBar1=100;ScrollBar1=80"
                                                 << "*-"
                                                 << "Tessaly 2.0";
    QTest::newRow("saved over: the file holds the change")
        << "open a.tl2;ScrollBar1=100;save;undo;redo"
        << "-*-*-" << a;
}

void HistoryTest::markerFollowsTheFile() {
    QFETCH(QString, steps);
    QFETCH(QString, markers);
    QFETCH(QString, title);
    Started s = start();
    DesignerWindow& f = *s.form;
    CountedInfoWindows info(f);
    showActive(f);
    s.folder->write("a.tl2", kOpened);
    QByteArray other = kOpened;
    other.replace("opened", "other");
    s.folder->write("b.tl2", other);
    const QStringList list = steps.split(QLatin1Char(';'));
    QCOMPARE(list.size(), markers.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString& step = list[i];
        if (step.startsWith(QLatin1String("open "))) {
            f.openFile(s.folder->file(step.mid(5)));
        } else if (step.startsWith(QLatin1String("argument "))) {
            f.openLocalFile(QFile::encodeName(s.folder->file(step.mid(9))).toStdString());
        } else if (step == QLatin1String("save")) {
            QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier);
        } else if (step == QLatin1String("undo")) {
            QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier);
        } else if (step == QLatin1String("redo")) {
            QTest::keyClick(&f, Qt::Key_Y, Qt::ControlModifier);
        } else {
            apply(f, {step});
            // Each change a step of its own, as changes seconds apart are.
            f.history().breakMerge();
        }
        QVERIFY2(f.isWindowModified() == (markers[i] == QLatin1Char('*')),
                 qPrintable(QStringLiteral("after %1").arg(step)));
    }
    QVERIFY(s.errors->texts.isEmpty());
    QCOMPARE(f.windowTitle(), title);
    // Leaving asks only when there is something to save.
    const qsizetype asked = s.dialogs->shownSaveQuestions.size();
    ctl<QPushButton>(f, "Exit")->click();
    QCOMPARE(s.dialogs->shownSaveQuestions.size() - asked, f.isWindowModified() ? 1 : 0);
}

// A saved name always ends in .tl2; the dialog adds it only to names without a dot.
void HistoryTest::saveNames_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("no extension") << "plain"
                                  << "plain.tl2";
    QTest::newRow("dots, other ending") << "button v1.2"
                                        << "button v1.2.tl2";
    QTest::newRow("other extension") << "sale.txt"
                                     << "sale.txt.tl2";
    QTest::newRow("upper case") << "LOUD.TL2"
                                << "LOUD.TL2";
    QTest::newRow("already .tl2") << "a.b.tl2"
                                  << "a.b.tl2";
}

void HistoryTest::saveNames() {
    QFETCH(QString, typed);
    QFETCH(QString, written);
    Started s = start();
    DesignerWindow& f = *s.form;
    s.dialogs->fileAnswers.push_back({s.folder->file(typed)});
    ctl<QPushButton>(f, "Save")->click();
    QVERIFY2(QFile::exists(s.folder->file(written)), qPrintable(written));
    QCOMPARE(f.fileName(), s.folder->file(written));
    if (written != typed) {
        QVERIFY(!QFile::exists(s.folder->file(typed)));
    }
}

// Ctrl+S writes the document's file without a dialog; untitled, it asks for a name. The
// Save button and Ctrl+Shift+S always show the dialog, proposing the document's file.
void HistoryTest::ctrlSSavesToTheDocument() {
    Started s = start();
    DesignerWindow& f = *s.form;
    showActive(f);
    s.dialogs->fileAnswers.push_back({s.folder->file("doc.tl2")});
    QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(s.dialogs->shownFiles.size(), 1);
    QVERIFY(QFile::exists(s.folder->file("doc.tl2")));
    apply(f, {"ScrollBar1=150"});
    QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(s.dialogs->shownFiles.size(), 1);
    QVERIFY(s.folder->read("doc.tl2").startsWith("150\r\n"));
    QVERIFY(!f.isWindowModified());
    QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(s.dialogs->shownFiles.size(), 2);
    QCOMPARE(s.dialogs->shownFiles.last().fileName, s.folder->file("doc.tl2"));
}

// With unsaved changes, Exit, closing, Ctrl+Q and Open ask first. Rows: the action, the
// answer, whether the action went on, whether the design was saved.
void HistoryTest::question_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("wentOn");
    QTest::addColumn<bool>("saved");
    using A = DialogSeam::SaveAnswer;
    for (const char* action : {"Exit", "close", "Ctrl+Q", "Open"}) {
        QTest::addRow("%s, save", action) << action << int(A::Save) << true << true;
        QTest::addRow("%s, discard", action) << action << int(A::Discard) << true << false;
        QTest::addRow("%s, cancel", action) << action << int(A::Cancel) << false << false;
    }
}

void HistoryTest::question() {
    QFETCH(QString, action);
    QFETCH(int, answer);
    QFETCH(bool, wentOn);
    QFETCH(bool, saved);
    Started s = start();
    DesignerWindow& f = *s.form;
    CountedInfoWindows info(f);
    showActive(f);
    // The document has a file, so Save writes it without a dialog.
    s.dialogs->fileAnswers.push_back({s.folder->file("sale.tl2")});
    ctl<QPushButton>(f, "Save")->click();
    apply(f, {"ScrollBar1=170"});
    s.dialogs->saveAnswers.push_back(DialogSeam::SaveAnswer(answer));
    const int filesBefore = int(s.dialogs->shownFiles.size());
    bool closed = false;
    if (action == "Exit") {
        ctl<QPushButton>(f, "Exit")->click();
    } else if (action == "Ctrl+Q") {
        QTest::keyClick(&f, Qt::Key_Q, Qt::ControlModifier);
    } else if (action == "close") {
        closed = f.close();
    } else {
        ctl<QPushButton>(f, "Load")->click();
    }
    QCOMPARE(s.dialogs->shownSaveQuestions, QStringList{"sale.tl2"});
    const bool promoShown = info.promo.shown == 1;
    const bool openShown = int(s.dialogs->shownFiles.size()) > filesBefore;
    const bool went = action == "close" ? closed : action == "Open" ? openShown : promoShown;
    QCOMPARE(went, wentOn);
    QCOMPARE(s.folder->read("sale.tl2").startsWith("170\r\n"), saved);
    // Nothing unsaved: nothing is asked.
    if (saved) {
        s.dialogs->shownSaveQuestions.clear();
        ctl<QPushButton>(f, "Exit")->click();
        QVERIFY(s.dialogs->shownSaveQuestions.isEmpty());
    }
}

// The files last opened or saved, newest first, at most ten, opened from Ctrl+R's menu.
void HistoryTest::recentFiles() {
    Started s = start();
    DesignerWindow& f = *s.form;
    showActive(f);
    for (int i = 0; i < 12; ++i) {
        s.folder->write(QStringLiteral("r%1.tl2").arg(i), kOpened);
        f.openFile(s.folder->file(QStringLiteral("r%1.tl2").arg(i)));
    }
    apply(f, {"ScrollBar1=66"});
    s.dialogs->fileAnswers.push_back({s.folder->file("saved.tl2")});
    ctl<QPushButton>(f, "Save")->click();
    f.openFile(s.folder->file("r5.tl2"));
    QTest::keyClick(&f, Qt::Key_R, Qt::ControlModifier);
    QMenu* menu = f.recentMenu();
    QVERIFY(menu->isVisible());
    const QList<QAction*> actions = menu->actions();
    QCOMPARE(actions.size(), 10);
    QCOMPARE(actions[0]->text(), "&1 " + s.folder->file("r5.tl2"));
    QCOMPARE(actions[1]->text(), "&2 " + s.folder->file("saved.tl2"));
    QCOMPARE(actions[2]->text(), "&3 " + s.folder->file("r11.tl2"));
    QCOMPARE(actions[9]->text(), "&0 " + s.folder->file("r3.tl2"));
    actions[1]->trigger();
    QCOMPARE(f.fileName(), s.folder->file("saved.tl2"));
    QCOMPARE(valueOf(f, "buttonwidth"), QStringLiteral("66"));
    // The dialogs offer the recent files' folder in their history.
    ctl<QPushButton>(f, "Save")->click();
    QCOMPARE(s.dialogs->shownFiles.last().history, QStringList{s.folder->path()});
}

QTEST_MAIN(HistoryTest)
#include "test_form1_history.moc"

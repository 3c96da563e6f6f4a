// The Extended panel: closed by default with the classic window untouched, its open state
// kept in the user's settings, each control editing its field with the core's own
// picture in the preview, undo, the keyboard, the texture chooser, and files with
// extended fields: opened, saved elsewhere, exported as the command-line tool does.

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QtTest>

#include "app/panels/extendedpanel.h"
#include "app/widgets/scrollbar.h"
#include "app/widgets/usersettings.h"
#include "app/window/designercontrol.h"
#include "core/sets/exportchoices.h"
#include "formfixture.h"

using namespace formtest;

namespace {

QAction* panelAction(DesignerWindow& f) {
    auto* action = f.findChild<QAction*>(QStringLiteral("ExtendedAction"));
    if (action == nullptr) {
        qFatal("the designer window has no ExtendedAction");
    }
    return action;
}

/// Opens the panel as the user does, with its key.
void openPanel(DesignerWindow& f) {
    showActive(f);
    QTest::keyClick(&f, Qt::Key_F4);
}

/// A small texture of distinct colours: every pixel differs from its neighbours, so a
/// wrong mapping shows.
void writeTexture(const StartFolder& folder, const QString& name, int w = 5, int h = 3) {
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            picture.setPixelColor(
                x, y, QColor((40 + 30 * x) % 256, (200 + 60 * y) % 256, (x * 7 + y * 31) % 256));
        }
    }
    QDir().mkpath(QFileInfo(folder.file(name)).absolutePath());
    QVERIFY(picture.save(folder.file(name), "PNG"));
}

/// Chooses the texture at path through the panel's chooser and the dialog seam.
void chooseTexture(Started& s, const QString& path) {
    s.dialogs->fileAnswers.push_back({path});
    ctl<QPushButton>(*s.form, "Texture")->click();
}

/// The preview is the core's own picture of the window's design.
QString previewDifference(DesignerWindow& f) {
    return firstDifference(f.surface(), *coreRender(f, f.state().design), kPreview);
}

/// The twenty classic lines of the start-up design (caption "text", depth 8).
const QByteArray kClassic("80\r\n50\r\n150\r\n150\r\n150\r\n8\r\n70\r\n1\r\ntext\r\nArial\r\n10\r\n"
                          "36\r\n0\r\n0\r\n0\r\n10\r\n5\r\n0\r\n0\r\n0\r\n");

/// The file name the panel shows for the texture.
QString shownTexture(DesignerWindow& f) {
    return ctl<QLabel>(f, "TextureName")->text();
}

bool settingsSayOpen() {
    return UserSettings::open().value(QStringLiteral("extendedPanel"), false).toBool();
}

} // namespace

class ExtendedTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void closedByDefault();
    void openStateRemembered();
    void builtFromTheFieldTable();
    void controlsEditTheDesign_data();
    void controlsEditTheDesign();
    void captionLanguageBox();
    void undoAndBursts();
    void keyboard();
    void textureChooser_data();
    void textureChooser();
    void openSetsThePanel();
    void openRefusesAMissingTexture();
    void unknownKeysInTheStatusBar_data();
    void unknownKeysInTheStatusBar();
    void texturePathAfterSaveAs();
    void exportEqualsCommandLine();
    void exportOverTheTextureIsRefused_data();
    void exportOverTheTextureIsRefused();
    void texturePathKeptAsReadOnSave();
};

void ExtendedTest::initTestCase() {
    // The panel's state goes to the settings; never the user's own, nor the other tests'.
    static QTemporaryDir config;
    QVERIFY(config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
}

void ExtendedTest::init() {
    // Every test starts as a first run: no remembered panel.
    UserSettings::open().remove(QStringLiteral("extendedPanel"));
}

// Until the panel is opened the window is the classic one: its size, nothing shown
// beyond it, no panel control in the tab order. Opened, the window grows to the right and
// no classic control moves; closed again, the window is the classic size.
void ExtendedTest::closedByDefault() {
    Started s = start();
    DesignerWindow& f = *s.form;
    showActive(f);
    QVERIFY(!f.isPanelOpen());
    QVERIFY(!panelAction(f)->isChecked());
    QCOMPARE(f.size(), QSize(481, 387));
    const QRect classic(0, 0, 481, 387);
    for (const QWidget* w : f.findChildren<QWidget*>()) {
        if (w->isVisible() && w->parentWidget() == &f) {
            QVERIFY2(classic.contains(w->geometry()), qPrintable(w->objectName()));
        }
    }

    QTest::keyClick(&f, Qt::Key_F4);
    QVERIFY(f.isPanelOpen());
    QCOMPARE(f.size(), QSize(ExtendedPanel::kWindowWidth, 387));
    QCOMPARE(ctl<QWidget>(f, "Extended")->geometry(), ExtendedPanel::kRect);
    QVERIFY(ctl<QWidget>(f, "Extended")->isVisible());
    for (const DesignerControl& c : DesignerControl::all()) {
        QCOMPARE(ctl<QWidget>(f, c.name)->mapTo(&f, QPoint(0, 0)), c.rect.topLeft());
    }
    // The panel's side is painted in the button face, not left to chance.
    const QImage shown = f.grab().toImage();
    QCOMPARE(shown.size(), QSize(ExtendedPanel::kWindowWidth, 387));
    QCOMPARE(QColor(shown.pixel(ExtendedPanel::kWindowWidth - 1, 380)), DesignerUi::buttonFace());

    ctl<QPushButton>(f, "ExtendedHide")->click();
    QVERIFY(!f.isPanelOpen());
    QCOMPARE(f.size(), QSize(481, 387));
    QVERIFY(!ctl<QWidget>(f, "Extended")->isVisible());
}

// The state is the user's: each way of opening and closing is written at once, and a
// new window starts as the last one was left.
void ExtendedTest::openStateRemembered() {
    {
        Started s = start();
        QVERIFY(!settingsSayOpen());
        openPanel(*s.form);
        QVERIFY(settingsSayOpen());
    }
    {
        Started s = start();
        QVERIFY(s.form->isPanelOpen());
        QVERIFY(panelAction(*s.form)->isChecked());
        QCOMPARE(s.form->size(), QSize(ExtendedPanel::kWindowWidth, 387));
        panelAction(*s.form)->trigger(); // the context menu's entry
        QVERIFY(!s.form->isPanelOpen());
        QVERIFY(!settingsSayOpen());
    }
    Started s = start();
    QVERIFY(!s.form->isPanelOpen());
    QCOMPARE(s.form->size(), QSize(481, 387));
}

// Every extended field of the table has its control in the panel, named as the table
// names it: a choice a button for each word, a slider its read-out with the table's range.
// And the other way round: every control the user can work in the panel is one of them.
void ExtendedTest::builtFromTheFieldTable() {
    Started s = start();
    DesignerWindow& f = *s.form;
    openPanel(f);
    auto* panel = ctl<QWidget>(f, "Extended");
    QSet<QString> named{QStringLiteral("ExtendedHide")}; // the panel's own close button
    for (const tessaly::DesignFields::Row& row : tessaly::DesignFields::all()) {
        if (row.control.mode != tessaly::DesignFields::Mode::Extended) {
            continue;
        }
        const QString object =
            QString::fromLatin1(row.control.object.data(), qsizetype(row.control.object.size()));
        named.insert(object);
        using Kind = tessaly::DesignFields::ControlKind;
        if (row.control.kind == Kind::Choice) {
            for (const auto& word : row.words) {
                const QString name =
                    object + '-' +
                    QString::fromLatin1(word.word.data(), qsizetype(word.word.size()));
                auto* button = panel->findChild<QRadioButton*>(name);
                QVERIFY2(button != nullptr, qPrintable(name));
                named.insert(name);
                const QString label =
                    QString::fromLatin1(word.label.data(), qsizetype(word.label.size()));
                QVERIFY2(button->text() == label || button->toolTip() == label, qPrintable(name));
            }
        } else if (row.control.kind == Kind::Slider) {
            auto* bar = panel->findChild<ScrollBar*>(object);
            QVERIFY2(bar != nullptr, qPrintable(object));
            QCOMPARE(bar->minimum(), row.control.minimum);
            QCOMPARE(bar->maximum(), row.control.maximum);
            const QString readout = QString::fromLatin1(row.control.readout.data(),
                                                        qsizetype(row.control.readout.size()));
            QVERIFY(panel->findChild<QLineEdit*>(readout) != nullptr);
            named.insert(readout);
        } else if (row.control.kind == Kind::TextBox) {
            QVERIFY2(panel->findChild<QLineEdit*>(object) != nullptr, qPrintable(object));
        } else {
            QCOMPARE(int(row.control.kind), int(Kind::FileChooser));
            QVERIFY2(panel->findChild<QPushButton*>(object) != nullptr, qPrintable(object));
            QVERIFY(panel->findChild<QPushButton*>(object + "None") != nullptr);
            QVERIFY(panel->findChild<QLabel*>(object + "Name") != nullptr);
            named.insert(object + "None");
        }
    }
    QVERIFY(named.size() > 1);
    const auto controls = panel->findChildren<QWidget*>();
    for (const QWidget* w : controls) {
        const bool worked = qobject_cast<const QAbstractButton*>(w) != nullptr ||
                            qobject_cast<const QAbstractSlider*>(w) != nullptr ||
                            qobject_cast<const QLineEdit*>(w) != nullptr ||
                            qobject_cast<const QComboBox*>(w) != nullptr;
        QVERIFY2(!worked || named.contains(w->objectName()),
                 qPrintable(w->objectName() + " is not a control of the field table"));
    }
    // Besides F4, the window's context menu (a right click beside the controls) offers it.
    QCOMPARE(f.contextMenuPolicy(), Qt::ActionsContextMenu);
    QVERIFY(f.actions().contains(panelAction(f)));
}

// Each control sets its field, draws at once (the preview is the core's own picture
// and differs from before), marks the document modified and is one step.
void ExtendedTest::controlsEditTheDesign_data() {
    QTest::addColumn<bool>("textured");
    QTest::addColumn<QStringList>("steps");        // as formtest::apply takes them
    QTest::addColumn<QStringList>("expectations"); // as formtest::mismatches takes them

    QTest::newRow("light from the bottom right")
        << false << QStringList{"LightPosition-bottom-right=1"}
        << QStringList{"lightposition=4", "LightPosition-bottom-right=1",
                       "LightPosition-top-left=0"};
    QTest::newRow("light from the left")
        << false << QStringList{"LightPosition-left=1"} << QStringList{"lightposition=7"};
    QTest::newRow("fade-out 0") << false << QStringList{"Fadeout=0"}
                                << QStringList{"fadeout=0", "FadeoutEdit=0%"};
    QTest::newRow("fade-out 100") << false << QStringList{"Fadeout=100"}
                                  << QStringList{"fadeout=100", "FadeoutEdit=100%"};
    QTest::newRow("round profile")
        << false << QStringList{"Profile-round=1"} << QStringList{"profile=1", "Profile-linear=0"};
    QTest::newRow("steep profile")
        << false << QStringList{"Profile-steep=1"} << QStringList{"profile=2"};
    QTest::newRow("stretched texture")
        << true << QStringList{"TextureMode-stretch=1"} << QStringList{"texturemode=1"};
    QTest::newRow("centred texture")
        << true << QStringList{"TextureMode-centre=1"} << QStringList{"texturemode=2"};
    QTest::newRow("in text mode too")
        << false << QStringList{"btntxt=1", "Profile-steep=1"} << QStringList{"profile=2"};
}

void ExtendedTest::controlsEditTheDesign() {
    QFETCH(bool, textured);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expectations);
    Started s = start(optionsBytes(0, 1, 0, 0));
    DesignerWindow& f = *s.form;
    openPanel(f);
    if (textured) {
        writeTexture(*s.folder, "t.png");
        chooseTexture(s, s.folder->file("t.png"));
        QVERIFY2(s.errors->texts.isEmpty(), qPrintable(s.errors->texts.join('|')));
    }
    const tessaly::Surface before = f.surface();
    const int stepsBefore = f.history().stack().count();
    ctl<StatusBar>(f, "StatusBar1")->setText("earlier");

    apply(f, steps);
    QCOMPARE(mismatches(f, expectations), QString());
    QCOMPARE(previewDifference(f), QString());
    QVERIFY(!firstDifference(f.surface(), before, kPreview).isEmpty());
    QVERIFY(f.isWindowModified());
    // Like the classic sliders, a change clears the status bar.
    QCOMPARE(valueOf(f, "status"), " ");
    QVERIFY(f.history().stack().count() > stepsBefore);
    QVERIFY(s.errors->texts.isEmpty());
}

// A drag of the fade-out slider is one step; undo gives back the design, the panel's
// controls and the pixels, redo the change.
// The caption language box stores a tag as it is typed; a text that is no tag gives the
// box its warning look, says what it takes, and leaves the design as it was.
void ExtendedTest::captionLanguageBox() {
    Started s = start();
    DesignerWindow& f = *s.form;
    openPanel(f);
    auto* box = ctl<QLineEdit>(f, "CaptionLanguage");
    const QColor normal = box->palette().color(QPalette::Base);
    box->setFocus();
    QTest::keyClicks(box, "zh-Hans");
    QCOMPARE(mismatches(f, {"captionlanguage=zh-Hans"}), QString());
    QCOMPARE(box->palette().color(QPalette::Base), normal);
    QTest::keyClick(box, Qt::Key_Minus); // "zh-Hans-": no tag while it ends in "-"
    QCOMPARE(mismatches(f, {"captionlanguage=zh-Hans"}), QString());
    QVERIFY(box->palette().color(QPalette::Base) != normal);
    QVERIFY(box->toolTip().contains(QStringLiteral("takes a language tag")));
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->palette().color(QPalette::Base), normal);
    // Typing is one step of the editing history; undo empties the box again.
    QCOMPARE(f.history().stack().count(), 1);
    QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(mismatches(f, {"captionlanguage=", "CaptionLanguage="}), QString());
}

void ExtendedTest::undoAndBursts() {
    Started s = start();
    DesignerWindow& f = *s.form;
    openPanel(f);
    const tessaly::ButtonDesign startDesign = f.state().design;
    auto* fade = ctl<ScrollBar>(f, "Fadeout");
    fade->setSliderDown(true);
    for (int v : {35, 50, 72}) {
        fade->setValue(v);
    }
    fade->setSliderDown(false);
    apply(f, {"LightPosition-bottom=1"});
    QCOMPARE(f.history().stack().count(), 2);
    const tessaly::ButtonDesign endDesign = f.state().design;

    QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(mismatches(f, {"lightposition=0", "LightPosition-top-left=1", "fadeout=72"}),
             QString());
    QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(f.state().design == startDesign);
    QCOMPARE(mismatches(f, {"Fadeout=30", "FadeoutEdit=30%"}), QString());
    QCOMPARE(previewDifference(f), QString());
    QVERIFY(!f.isWindowModified());

    QTest::keyClick(&f, Qt::Key_Y, Qt::ControlModifier);
    QTest::keyClick(&f, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(f.state().design == endDesign);
    QCOMPARE(mismatches(f, {"Fadeout=72", "FadeoutEdit=72%", "LightPosition-bottom=1"}), QString());
    QCOMPARE(previewDifference(f), QString());
}

// Opened by its key, the panel takes the focus; arrow keys choose among a choice's
// buttons, Tab goes through the panel's controls in order, after the classic window's
// last one, and on from the panel's last to the window's first.
void ExtendedTest::keyboard() {
    Started s = start();
    DesignerWindow& f = *s.form;
    openPanel(f);
    QCOMPARE(QApplication::focusWidget(), ctl<QWidget>(f, "LightPosition-top-left"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(mismatches(f, {"lightposition=1", "LightPosition-top=1"}), QString());
    QCOMPARE(QApplication::focusWidget(), ctl<QWidget>(f, "LightPosition-top"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(mismatches(f, {"lightposition=3", "LightPosition-right=1"}), QString());
    QCOMPARE(QApplication::focusWidget(), ctl<QWidget>(f, "LightPosition-right"));

    // The panel's rows after the light position in the field table's order: a choice's
    // checked button, any other control by its name. Without a texture its modes are
    // greyed out and no tab stop.
    QStringList order;
    bool afterLight = false;
    for (const tessaly::DesignFields::Row& row : tessaly::DesignFields::all()) {
        if (row.control.mode != tessaly::DesignFields::Mode::Extended) {
            continue;
        }
        if (!afterLight) {
            afterLight = row.name == "lightposition";
            continue;
        }
        if (!row.onlyWith.empty()) {
            const tessaly::DesignFields::Row* needed = tessaly::DesignFields::named(row.onlyWith);
            QVERIFY(needed != nullptr);
            if (needed->isDefault(f.state().design)) {
                continue;
            }
        }
        QString name =
            QString::fromUtf8(row.control.object.data(), qsizetype(row.control.object.size()));
        if (row.control.kind == tessaly::DesignFields::ControlKind::Choice) {
            const std::string_view word =
                row.words[static_cast<std::size_t>(row.get(f.state().design))].word;
            name += QLatin1Char('-') + QString::fromUtf8(word.data(), qsizetype(word.size()));
        }
        order << name;
    }
    QVERIFY(order.contains(QStringLiteral("Fadeout")));
    order << QStringLiteral("ExtendedHide") << QStringLiteral("Load");
    for (const QString& name : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), name);
        if (name == "Fadeout") {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
            QCOMPARE(mismatches(f, {"fadeout=31", "FadeoutEdit=31%"}), QString());
        }
    }
    // From the classic window's last stop, Exit, Tab enters the panel.
    ctl<QWidget>(f, "Exit")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), ctl<QWidget>(f, "LightPosition-right"));
    // F4 again closes it, also from inside; the focus stays in the window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    QVERIFY(!f.isPanelOpen());
    QVERIFY(QApplication::focusWidget() != nullptr);
    QVERIFY(!ctl<QWidget>(f, "Extended")->isAncestorOf(QApplication::focusWidget()));
}

// The texture chooser: the chosen picture is held as a whole path and drawn, its name
// shown; "No texture" goes back to the flat colour. A file that cannot be drawn is an
// error box naming it and changes nothing; a cancelled dialog changes nothing.
void ExtendedTest::textureChooser_data() {
    QTest::addColumn<QString>("answer");   // file in the start folder; empty: cancel
    QTest::addColumn<QByteArray>("bytes"); // written to it first; empty: the texture picture
    QTest::addColumn<QString>("error");    // start of the error box's text; empty: none
    QTest::newRow("a picture") << "wood.png" << QByteArray() << "";
    QTest::newRow("in a subfolder") << "pics/wood.png" << QByteArray() << "";
    QTest::newRow("missing") << "gone.png" << QByteArray("-") << "Texture ";
    QTest::newRow("not a picture") << "notes.png" << QByteArray("just text\n") << "Texture ";
    QTest::newRow("cancelled") << "" << QByteArray() << "";
}

void ExtendedTest::textureChooser() {
    QFETCH(QString, answer);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    Started s = start();
    DesignerWindow& f = *s.form;
    openPanel(f);
    if (!answer.isEmpty() && bytes.isEmpty()) {
        writeTexture(*s.folder, answer);
    } else if (!answer.isEmpty() && bytes != "-") {
        s.folder->write(answer, bytes);
    }
    const tessaly::ButtonDesign before = f.state().design;
    chooseTexture(s, answer.isEmpty() ? QString() : s.folder->file(answer));
    QCOMPARE(s.dialogs->shownFiles.size(), 1);
    QCOMPARE(s.dialogs->shownFiles[0].title, QStringLiteral("Choose Texture"));
    QVERIFY(s.dialogs->shownFiles[0].filter.startsWith("Pictures|*.png *.jpg *.jpeg *.bmp"));

    const bool taken = !answer.isEmpty() && error.isEmpty();
    if (!error.isEmpty()) {
        QCOMPARE(s.errors->texts.size(), 1);
        QVERIFY2(s.errors->texts[0].startsWith(error), qPrintable(s.errors->texts[0]));
        QVERIFY2(s.errors->texts[0].contains(answer), qPrintable(s.errors->texts[0]));
    } else {
        QVERIFY2(s.errors->texts.isEmpty(), qPrintable(s.errors->texts.join('|')));
    }
    // The texture's modes are greyed out while there is none.
    auto modesEnabled = [&f] {
        return ctl<QRadioButton>(f, "TextureMode-tile")->isEnabled() &&
               ctl<QRadioButton>(f, "TextureMode-centre")->isEnabled();
    };
    if (!taken) {
        QVERIFY(f.state().design == before);
        QCOMPARE(shownTexture(f), QStringLiteral("(none)"));
        QVERIFY(!ctl<QPushButton>(f, "TextureNone")->isEnabled());
        QVERIFY(!ctl<QRadioButton>(f, "TextureMode-tile")->isEnabled());
        return;
    }
    QVERIFY(modesEnabled());
    const QString whole = QFileInfo(s.folder->file(answer)).absoluteFilePath();
    QCOMPARE(valueOf(f, "texture"), whole);
    QCOMPARE(shownTexture(f), QFileInfo(answer).fileName());
    QCOMPARE(ctl<QLabel>(f, "TextureName")->toolTip(), whole);
    QCOMPARE(previewDifference(f), QString());
    // The textured bevel is not the flat colour's.
    QVERIFY(f.surface().pixel(203, 90) != coreRender(f, before)->pixel(203, 90));
    QCOMPARE(f.history().stack().count(), 1);

    // The next showing proposes the chosen file.
    chooseTexture(s, QString());
    QCOMPARE(s.dialogs->shownFiles[1].fileName, whole);

    ctl<QPushButton>(f, "TextureNone")->click();
    QCOMPARE(valueOf(f, "texture"), QString());
    QVERIFY(!ctl<QRadioButton>(f, "TextureMode-stretch")->isEnabled());
    QVERIFY(f.state().design == before);
    QCOMPARE(shownTexture(f), QStringLiteral("(none)"));
    QCOMPARE(previewDifference(f), QString());
    QCOMPARE(f.history().stack().count(), 2);
}

// Opening a design with extended fields sets the panel, open or opened afterwards; its
// relative texture is found beside it, and held whole.
void ExtendedTest::openSetsThePanel() {
    Started s = start();
    DesignerWindow& f = *s.form;
    writeTexture(*s.folder, "designs/tex/t.png", 7, 4);
    s.folder->write("designs/ext.tl2", kClassic + "fadeout=55\r\nlight-position=bottom-right\r\n"
                                                  "profile=steep\r\ntexture=tex/t.png\r\n"
                                                  "texture-mode=centre\r\n");
    f.openFile(QStringLiteral("designs/ext.tl2")); // relative, as from the command line
    QVERIFY2(s.errors->texts.isEmpty(), qPrintable(s.errors->texts.join('|')));
    const QStringList shown{"LightPosition-bottom-right=1", "Fadeout=55", "FadeoutEdit=55%",
                            "Profile-steep=1", "TextureMode-centre=1"};
    QCOMPARE(mismatches(f, {"lightposition=4", "fadeout=55", "profile=2", "texturemode=2",
                            "texture=" + s.folder->file("designs/tex/t.png")}),
             QString());
    QCOMPARE(previewDifference(f), QString());
    openPanel(f);
    QCOMPARE(mismatches(f, shown), QString());
    QCOMPARE(shownTexture(f), QStringLiteral("t.png"));

    // A classic file sets every extended control back to its default.
    s.folder->write("classic.tl2", kClassic);
    f.openFile(s.folder->file("classic.tl2"));
    QCOMPARE(mismatches(f, {"LightPosition-top-left=1", "Fadeout=30", "Profile-linear=1",
                            "TextureMode-tile=1", "texture="}),
             QString());
    QCOMPARE(shownTexture(f), QStringLiteral("(none)"));
    // Undoing the open brings the extended design back into the open panel.
    QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(mismatches(f, shown), QString());
    QCOMPARE(shownTexture(f), QStringLiteral("t.png"));
    QCOMPARE(previewDifference(f), QString());
}

// A design whose texture cannot be read does not open: the box names the texture and
// the file, and nothing of the design changes.
void ExtendedTest::openRefusesAMissingTexture() {
    Started s = start();
    DesignerWindow& f = *s.form;
    openPanel(f);
    s.folder->write("lost.tl2", kClassic + "profile=round\r\ntexture=missing.png\r\n");
    const tessaly::ButtonDesign before = f.state().design;
    f.openFile(s.folder->file("lost.tl2"));
    QCOMPARE(s.errors->texts.size(), 1);
    QVERIFY2(s.errors->texts[0].contains("missing.png"), qPrintable(s.errors->texts[0]));
    QVERIFY2(s.errors->texts[0].contains(s.folder->file("lost.tl2")),
             qPrintable(s.errors->texts[0]));
    QVERIFY(f.state().design == before);
    QCOMPARE(mismatches(f, {"Profile-linear=1"}), QString());
    QCOMPARE(f.fileName(), QString());
}

// Keys of a later version are named in the status bar, with status messages on or off;
// the design opens with what this version knows.
void ExtendedTest::unknownKeysInTheStatusBar_data() {
    QTest::addColumn<int>("showstatus");
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("status");
    QTest::newRow("one key, messages on") << 1 << QByteArray("glow=3\r\nprofile=round\r\n")
                                          << "Ignored what this version does not know: glow";
    QTest::newRow("two keys, messages off")
        << 0 << QByteArray("glow=3\r\nprofile=round\r\nshadow-angle=45\r\n")
        << "Ignored what this version does not know: glow, shadow-angle";
    QTest::newRow("none, messages on") << 1 << QByteArray("profile=round\r\n") << "Button loaded";
    // A line that ends the extended lines early is named, with what it left unread.
    const QString stop =
        QStringLiteral(" is not a key=value line, so it and the 1 line after it were not read");
    QTest::newRow("stopped, messages on")
        << 1 << QByteArray("profile=round\r\nFadeout=90\r\nfadeout=20\r\n")
        << "Line 22: \"Fadeout=90\"" + stop;
    QTest::newRow("stopped by a blank line, messages off")
        << 0 << QByteArray("profile=round\r\n\r\nfadeout=20\r\n")
        << "Line 22: an empty line" + stop;
    QTest::newRow("unknown key, then stopped")
        << 0 << QByteArray("glow=1\r\nprofile=round\r\n# note\r\nfadeout=20\r\n")
        << "Ignored what this version does not know: glow; Line 23: \"# note\"" + stop;
}

void ExtendedTest::unknownKeysInTheStatusBar() {
    QFETCH(int, showstatus);
    QFETCH(QByteArray, lines);
    QFETCH(QString, status);
    Started s = start(optionsBytes(0, showstatus, 0, 0));
    DesignerWindow& f = *s.form;
    s.folder->write("later.tl2", kClassic + lines);
    f.openFile(s.folder->file("later.tl2"));
    QVERIFY2(s.errors->texts.isEmpty(), qPrintable(s.errors->texts.join('|')));
    QCOMPARE(valueOf(f, "status"), status);
    QCOMPARE(valueOf(f, "profile"), "1");
}

// The texture stays found wherever the design is saved: beside or below the design's
// folder it is written relative to it, elsewhere whole; reopened, each draws the same.
void ExtendedTest::texturePathAfterSaveAs() {
    Started s = start();
    DesignerWindow& f = *s.form;
    writeTexture(*s.folder, "a/t.png");
    QDir().mkpath(s.folder->file("b"));
    openPanel(f);
    chooseTexture(s, s.folder->file("a/t.png"));
    apply(f, {"TextureMode-stretch=1"});
    const tessaly::ButtonDesign design = f.state().design;

    const struct {
        const char* file;
        QByteArray line;
    } saves[] = {
        {"a/x.tl2", "texture=t.png\r\n"},
        {"b/x.tl2", "texture=" + QFile::encodeName(s.folder->file("a/t.png")) + "\r\n"},
        {"x.tl2", "texture=a/t.png\r\n"},
    };
    for (const auto& save : saves) {
        s.dialogs->fileAnswers.push_back({s.folder->file(save.file)});
        ctl<QPushButton>(f, "Save")->click();
        const QByteArray bytes = s.folder->read(save.file);
        QVERIFY2(bytes.startsWith(kClassic), save.file);
        QVERIFY2(bytes.contains("\r\n" + save.line), bytes.constData());
        QVERIFY2(bytes.endsWith("texture-mode=stretch\r\n"), bytes.constData());
    }
    // Each reopens to the same design, whatever the working folder is by then.
    QDir::setCurrent(s.folder->file("b"));
    for (const auto& save : saves) {
        f.openFile(s.folder->file(save.file));
        QVERIFY2(s.errors->texts.isEmpty(), qPrintable(s.errors->texts.join('|')));
        QVERIFY2(f.state().design == design, save.file);
        QCOMPARE(previewDifference(f), QString());
    }
}

// A textured design exported from the window gives the bytes tessaly-export writes for
// the file the window saved.
void ExtendedTest::exportEqualsCommandLine() {
    Started s = start(optionsBytes(1, 1, 0, 0));
    DesignerWindow& f = *s.form;
    openPanel(f);
    writeTexture(*s.folder, "t.png");
    chooseTexture(s, s.folder->file("t.png"));
    apply(f, {"LightPosition-bottom-right=1", "Profile-round=1", "Fadeout=45",
              "TextureMode-centre=1", "ScrollBar1=97"});
    s.dialogs->fileAnswers.push_back(
        {s.folder->file("win.png"), tessaly::ExportChoices::filterIndex("png")});
    ctl<QPushButton>(f, "Export")->click();
    s.dialogs->fileAnswers.push_back({s.folder->file("design.tl2")});
    ctl<QPushButton>(f, "Save")->click();
    QVERIFY2(s.errors->texts.isEmpty(), qPrintable(s.errors->texts.join('|')));

    const tessaly::Rgb face = f.surface().buttonFace();
    QProcess cli;
    cli.start(QStringLiteral(TESSALY_EXPORT_BINARY),
              {"--format", "png", "--pressed", "--face-colour",
               QStringLiteral("%1,%2,%3").arg(face.r).arg(face.g).arg(face.b),
               s.folder->file("design.tl2"), s.folder->file("cli.png")});
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitCode(), 0);
    for (const char* name : {"win.png", "winpressed.png"}) {
        QString other = QString::fromLatin1(name);
        other.replace("win", "cli");
        const QByteArray bytes = s.folder->read(QString::fromLatin1(name));
        QVERIFY2(!bytes.isEmpty(), name);
        QVERIFY2(bytes == s.folder->read(other), name);
    }
}

// An export whose picture (or pressed picture, or set file) is the design's own texture
// would replace what it draws with: refused, naming both, and nothing is written.
void ExtendedTest::exportOverTheTextureIsRefused_data() {
    QTest::addColumn<QString>("texture");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("pressed");
    QTest::newRow("PNG picture") << "t.png"
                                 << "t.png"
                                 << "png" << 0;
    QTest::newRow("bitmap, its extension added") << "t.bmp"
                                                 << "t"
                                                 << "bmp" << 0;
    QTest::newRow("pressed picture") << "tpressed.png"
                                     << "t.png"
                                     << "png" << 1;
    QTest::newRow("sprite sheet") << "t.png"
                                  << "t"
                                  << "sheet" << 0;
    QTest::newRow("9-slice set's normal picture") << "t-normal.png"
                                                  << "t.png"
                                                  << "nine-slice" << 0;
}

void ExtendedTest::exportOverTheTextureIsRefused() {
    QFETCH(QString, texture);
    QFETCH(QString, chosen);
    QFETCH(QString, choice);
    QFETCH(int, pressed);
    Started s = start(optionsBytes(pressed, 1, 0, 0));
    DesignerWindow& f = *s.form;
    openPanel(f);
    QImage picture(5, 3, QImage::Format_RGB32);
    picture.fill(QColor(40, 200, 90));
    QVERIFY(picture.save(s.folder->file(texture), texture.endsWith(".bmp") ? "BMP" : "PNG"));
    const QByteArray before = s.folder->read(texture);
    chooseTexture(s, s.folder->file(texture));
    QVERIFY2(s.errors->texts.isEmpty(), qPrintable(s.errors->texts.join('|')));
    s.dialogs->fileAnswers.push_back(
        {s.folder->file(chosen), tessaly::ExportChoices::filterIndex(choice.toStdString())});
    ctl<QPushButton>(f, "Export")->click();
    QCOMPARE(s.errors->texts.size(), 1);
    QVERIFY2(s.errors->texts.front().contains("The export would overwrite the design's texture " +
                                              s.folder->file(texture) + " with "),
             qPrintable(s.errors->texts.front()));
    QCOMPARE(s.folder->read(texture), before);
    QCOMPARE(QDir(s.folder->file(".")).entryList(QDir::Files | QDir::NoDotAndDotDot).size(),
             QDir(s.folder->file(".")).entryList({"*.opt"}, QDir::Files).size() + 1);
}

// Saved again, a texture path keeps the form it was read in: through a symbolic link and
// up again it names another folder's picture than the one the link's name suggests.
void ExtendedTest::texturePathKeptAsReadOnSave() {
    Started s = start();
    DesignerWindow& f = *s.form;
    writeTexture(*s.folder, "elsewhere/t.png");
    writeTexture(*s.folder, "t.png", 7, 2);
    QDir().mkpath(s.folder->file("elsewhere/deep"));
    QVERIFY(QFile::link(s.folder->file("elsewhere/deep"), s.folder->file("link")));
    s.folder->write("in.tl2", kClassic + "texture=link/../t.png\r\n");
    f.openFile(s.folder->file("in.tl2"));
    QVERIFY2(s.errors->texts.isEmpty(), qPrintable(s.errors->texts.join('|')));
    openPanel(f);
    apply(f, {"Fadeout=45"});
    s.dialogs->fileAnswers.push_back({s.folder->file("out.tl2")});
    ctl<QPushButton>(f, "Save")->click();
    QVERIFY2(s.errors->texts.isEmpty(), qPrintable(s.errors->texts.join('|')));
    QCOMPARE(s.folder->read("out.tl2"), kClassic + "fadeout=45\r\ntexture=link/../t.png\r\n");
}

QTEST_MAIN(ExtendedTest)
#include "test_form1_extended.moc"

// The real dialogs behind the window's dialog seam: Qt's file dialog with the window's
// titles and filters, no overwrite question, a missing name returned, the default
// extension added, the working directory moved; Qt's font dialog without effects, on
// the installed face a missing one matches; the question boxes' buttons answered by
// their mnemonics; Qt's colour dialog with its hexadecimal field, screen picker and the
// custom colours kept in the user's settings.

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

#include "app/dialogs/qtdialogs.h"
#include "app/widgets/usersettings.h"

namespace {

/// Runs body on the modal dialog of type T as soon as it is up. A dialog that is not up
/// within the deadline fails the running test and whatever modal window is up instead
/// is rejected, so the test ends instead of waiting for ever.
template <class T> void whenShown(std::function<void(T*)> body, int deadlineMs = 10000) {
    const QDeadlineTimer deadline(deadlineMs);
    // The poll reschedules itself through a weak reference: the pending timer owns it, so
    // it is freed once it stops rescheduling (a strong self-reference would leak it).
    auto poll = std::make_shared<std::function<void()>>();
    const std::weak_ptr<std::function<void()>> self = poll;
    *poll = [body, self, deadline, deadlineMs] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<T*>(modal)) {
            body(dialog);
        } else if (deadline.hasExpired()) {
            const QByteArray message = QByteArray("no ") + T::staticMetaObject.className() +
                                       " came up within " + QByteArray::number(deadlineMs) + " ms";
            QTest::qFail(message.constData(), __FILE__, __LINE__);
            if (auto* other = qobject_cast<QDialog*>(modal)) {
                other->reject();
            }
        } else if (const auto again = self.lock()) {
            QTimer::singleShot(10, [again] { (*again)(); });
        }
    };
    QTimer::singleShot(0, [poll] { (*poll)(); });
}

FileDialogState tl2Dialog(FileDialogState::Kind kind) {
    FileDialogState s;
    s.kind = kind;
    s.title = kind == FileDialogState::Kind::Open ? "Open Tessaly2 file" : "Save Tessaly2 file";
    s.filter = "Tessaly2 file|*.tl2";
    s.defaultExt = "tl2";
    return s;
}

} // namespace

class QtDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { previous_ = QDir::currentPath(); }
    void cleanup() { QDir::setCurrent(previous_); }
    void fileDialog_data();
    void fileDialog();
    void exportFilterChoice();
    void cancel();
    void fontDialog();
    void fontDialogOnTheMatchOfAMissingFace();
    void questionMnemonics_data();
    void questionMnemonics();
    void colourDialog_data();
    void colourDialog();

private:
    QString previous_;
};

void QtDialogsTest::fileDialog_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("result");
    QTest::newRow("open a missing name")
        << int(FileDialogState::Kind::Open) << "missing" << false << "missing.tl2";
    QTest::newRow("save a new name")
        << int(FileDialogState::Kind::Save) << "new" << false << "new.tl2";
    QTest::newRow("save over an existing file, no question")
        << int(FileDialogState::Kind::Save) << "old.tl2" << true << "old.tl2";
    QTest::newRow("another extension stays")
        << int(FileDialogState::Kind::Save) << "b.txt" << false << "b.txt";
}

void QtDialogsTest::fileDialog() {
    QFETCH(int, kind);
    QFETCH(QString, typed);
    QFETCH(bool, existing);
    QFETCH(QString, result);
    QTemporaryDir folder;
    if (existing) {
        QFile f(folder.filePath(typed));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    FileDialogState state = tl2Dialog(FileDialogState::Kind(kind));
    state.fileName = folder.filePath("proposed.tl2");
    QString title;
    QStringList filters;
    QFileDialog::Options options;
    whenShown<QFileDialog>([&](QFileDialog* d) {
        title = d->windowTitle();
        filters = d->nameFilters();
        options = d->options();
        d->findChild<QLineEdit*>("fileNameEdit")->setText(typed);
        QMetaObject::invokeMethod(d, "accept");
        // An overwrite question would be a second modal window; answer nothing to it so
        // the check below sees the dialog still up.
    });
    QtDialogs dialogs;
    QVERIFY(dialogs.execute(state, nullptr));
    QCOMPARE(title, state.title);
    QCOMPARE(filters, QStringList{"Tessaly2 file (*.tl2)"});
    QVERIFY(options & QFileDialog::DontConfirmOverwrite);
    QCOMPARE(state.fileName, QDir(folder.path()).filePath(result));
    QCOMPARE(state.filterIndex, 1);
    QCOMPARE(QDir::currentPath(), QDir(folder.path()).canonicalPath());
}

void QtDialogsTest::exportFilterChoice() {
    QTemporaryDir folder;
    FileDialogState state;
    state.kind = FileDialogState::Kind::Save;
    state.title = "Export Button";
    state.filter = "JPG Picture|*.jpg|Windows Bitmap|*.bmp";
    state.fileName = folder.filePath("x");
    QStringList filters;
    whenShown<QFileDialog>([&](QFileDialog* d) {
        filters = d->nameFilters();
        d->selectNameFilter(filters.value(1));
        d->findChild<QLineEdit*>("fileNameEdit")->setText("pic");
        QMetaObject::invokeMethod(d, "accept");
    });
    QtDialogs dialogs;
    QVERIFY(dialogs.execute(state, nullptr));
    QCOMPARE(filters, (QStringList{"JPG Picture (*.jpg)", "Windows Bitmap (*.bmp)"}));
    QCOMPARE(state.filterIndex, 2);
    // No default extension: the name stays as typed.
    QCOMPARE(state.fileName, QDir(folder.path()).filePath("pic"));
}

void QtDialogsTest::cancel() {
    FileDialogState state = tl2Dialog(FileDialogState::Kind::Open);
    state.fileName = "/somewhere/kept.tl2";
    const QString cwd = QDir::currentPath();
    whenShown<QFileDialog>([](QFileDialog* d) { d->reject(); });
    QtDialogs dialogs;
    QVERIFY(!dialogs.execute(state, nullptr));
    QCOMPARE(state.fileName, QStringLiteral("/somewhere/kept.tl2"));
    QCOMPARE(QDir::currentPath(), cwd);
}

void QtDialogsTest::fontDialog() {
    FontDialogState state;
    state.face = QStringLiteral("Liberation Mono"); // installed, so the dialog can show it
    state.italic = true;
    QFont proposed;
    bool effectsVisible = true;
    whenShown<QFontDialog>([&](QFontDialog* d) {
        proposed = d->currentFont();
        effectsVisible = false;
        for (QCheckBox* box : d->findChildren<QCheckBox*>()) {
            effectsVisible = effectsVisible || box->isVisibleTo(d);
        }
        QFont chosen("Liberation Serif");
        chosen.setPointSize(20);
        chosen.setBold(true);
        chosen.setItalic(true);
        d->setCurrentFont(chosen);
        QMetaObject::invokeMethod(d, "accept");
    });
    QtDialogs dialogs;
    QVERIFY(dialogs.execute(state, nullptr));
    // It opens on the state's font.
    QCOMPARE(proposed.family(), QStringLiteral("Liberation Mono"));
    QVERIFY(proposed.italic());
    QVERIFY(!effectsVisible);
    QCOMPARE(state.face, QStringLiteral("Liberation Serif"));
    QVERIFY(state.weight > 400);
    QVERIFY(state.italic);
    QCOMPARE(state.pixelHeight, 27); // 20 points at 96 dpi, kept for the next showing
}

// "Arial" is not installed here (fontconfig draws it as its metric twin): the dialog
// proposes the face it matches, as the caption is drawn, not the list's fallback.
void QtDialogsTest::fontDialogOnTheMatchOfAMissingFace() {
    const QString missing = QStringLiteral("Arial");
    if (QFontDatabase::families().contains(missing, Qt::CaseInsensitive)) {
        QSKIP("Arial is installed");
    }
    const QString match = QFontInfo(QFont(missing)).family();
    QVERIFY(QFontDatabase::families().contains(match));
    FontDialogState state;
    state.face = missing;
    QString proposed;
    whenShown<QFontDialog>([&](QFontDialog* d) {
        proposed = d->currentFont().family();
        d->reject();
    });
    QtDialogs dialogs;
    QVERIFY(!dialogs.execute(state, nullptr));
    QCOMPARE(proposed, match);
    QCOMPARE(state.face, missing); // cancelled: nothing changes
}

void QtDialogsTest::questionMnemonics_data() {
    QTest::addColumn<bool>("saveQuestion"); // false: the yes-or-no question
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("answer"); // a SaveAnswer, or 1 yes / 0 no
    const QStringList save{"&Save", "&Discard", "&Cancel"};
    const QStringList yesNo{"&Yes", "&No"};
    using A = DialogSeam::SaveAnswer;
    QTest::newRow("Alt+S saves") << true << save << int(Qt::Key_S) << int(A::Save);
    QTest::newRow("Alt+D discards") << true << save << int(Qt::Key_D) << int(A::Discard);
    QTest::newRow("Alt+C cancels") << true << save << int(Qt::Key_C) << int(A::Cancel);
    QTest::newRow("Alt+Y yes") << false << yesNo << int(Qt::Key_Y) << 1;
    QTest::newRow("Alt+N no") << false << yesNo << int(Qt::Key_N) << 0;
}

void QtDialogsTest::questionMnemonics() {
    QFETCH(bool, saveQuestion);
    QFETCH(QStringList, buttons);
    QFETCH(int, key);
    QFETCH(int, answer);
    QStringList shown;
    bool answeredByKey = false;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        for (QAbstractButton* b : box->buttons()) {
            shown << b->text();
        }
        box->activateWindow();
        if (QTest::qWaitForWindowActive(box)) {
            QTest::keyClick(box, Qt::Key(key), Qt::AltModifier);
            // A mnemonic clicks its button as a mouse click looks, a moment later.
            answeredByKey = QTest::qWaitFor([box] { return !box->isVisible(); }, 2000);
        }
        if (!answeredByKey) {
            box->done(-1);
        }
    });
    QtDialogs dialogs;
    if (saveQuestion) {
        QCOMPARE(int(dialogs.askSaveChanges(QStringLiteral("a.tl2"), nullptr)), answer);
    } else {
        QCOMPARE(
            int(dialogs.confirm(QStringLiteral("Tessaly"), QStringLiteral("Replace?"), nullptr)),
            answer);
    }
    QVERIFY(answeredByKey);
    shown.sort();
    buttons.sort();
    QCOMPARE(shown, buttons);
}

void QtDialogsTest::colourDialog_data() {
    QTest::addColumn<bool>("accept");
    QTest::newRow("accepted") << true;
    QTest::newRow("cancelled") << false;
}

// The dialog opens on the state's colour with the custom colours the settings keep (as
// at a new start: the dialog's own are white then); a colour typed in its hexadecimal
// field and added to the custom colours is the choice, and the custom colours go back to
// the settings, also when the dialog is cancelled.
void QtDialogsTest::colourDialog() {
    QFETCH(bool, accept);
    const QString key = QStringLiteral("colourDialog/customColours");
    UserSettings::open().setValue(key, QStringList{"#102030", "#ffffff", "#a0b0c0"});
    for (int i = 0; i < QColorDialog::customCount(); ++i) {
        QColorDialog::setCustomColor(i, Qt::white);
    }
    ColourDialogState state{QStringLiteral("Button colour"), QColor(150, 150, 150)};
    QColor proposed;
    QString title;
    QList<QColor> customShown;
    bool alpha = true;
    bool picker = false;
    bool typed = false;
    whenShown<QColorDialog>([&](QColorDialog* d) {
        proposed = d->currentColor();
        title = d->windowTitle();
        alpha = d->testOption(QColorDialog::ShowAlphaChannel);
        customShown = {QColorDialog::customColor(0), QColorDialog::customColor(2)};
        QPushButton* add = nullptr;
        for (QPushButton* b : d->findChildren<QPushButton*>()) {
            picker = picker || b->text().remove(u'&').contains(QLatin1String("Pick Screen"));
            if (b->text().remove(u'&').contains(QLatin1String("Add to Custom"))) {
                add = b;
            }
        }
        // The hexadecimal field is the line edit that shows the colour's #rrggbb name.
        for (QLineEdit* e : d->findChildren<QLineEdit*>()) {
            if (e->text() == proposed.name()) {
                e->selectAll();
                QTest::keyClicks(e, QStringLiteral("#FF8000"));
                QTest::keyClick(e, Qt::Key_Return);
                typed = true;
                break;
            }
        }
        if (add != nullptr) {
            add->click();
        }
        QMetaObject::invokeMethod(d, accept ? "accept" : "reject");
    });
    QtDialogs dialogs;
    QCOMPARE(dialogs.execute(state, nullptr), accept);
    QCOMPARE(proposed, QColor(150, 150, 150));
    QCOMPARE(title, QStringLiteral("Button colour"));
    QVERIFY(!alpha);
    QVERIFY(picker);
    QVERIFY(typed);
    QCOMPARE(customShown, (QList<QColor>{QColor(0x10, 0x20, 0x30), QColor(0xa0, 0xb0, 0xc0)}));
    QCOMPARE(state.colour, accept ? QColor(255, 128, 0) : QColor(150, 150, 150));
    const QStringList kept = UserSettings::open().value(key).toStringList();
    QCOMPARE(kept.size(), QColorDialog::customCount());
    QVERIFY2(kept.contains(QStringLiteral("#ff8000")), qPrintable(kept.join(u' ')));
    QVERIFY(kept.contains(QStringLiteral("#a0b0c0")));
    UserSettings::open().remove(key);
}

QTEST_MAIN(QtDialogsTest)
#include "test_qtdialogs.moc"

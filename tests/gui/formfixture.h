#pragma once
// Shared by the designer window's tests: scripted dialogs, captured error boxes, a
// temporary start folder, and the core render the preview is compared with.

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QList>
#include <QMap>
#include <QPair>
#include <QRadioButton>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "app/dialogs/dialogseam.h"
#include "app/widgets/errorbox.h"
#include "app/widgets/scrollbar.h"
#include "app/widgets/statusbar.h"
#include "app/window/designerwindow.h"
#include "core/files/designfields.h"
#include "core/render/buttonrenderer.h"
#include "core/render/designerstate.h"
#include "core/render/fonttextrenderer.h"
#include "core/render/surface.h"
#include "findcontrol.h"

namespace formtest {

/// Answers the window's dialogs from a script instead of showing them. An answer is
/// used once; a dialog shown with no answer left counts as cancelled.
class ScriptedDialogs : public DialogSeam {
public:
    struct FileAnswer {
        QString fileName;    ///< empty: cancel
        int filterIndex = 0; ///< 0: keep the dialog's index
    };
    std::deque<FileAnswer> fileAnswers;
    std::deque<std::optional<FontDialogState>> fontAnswers; ///< nullopt: cancel
    std::deque<std::optional<QColor>> colourAnswers;        ///< nullopt or none left: cancel
    /// Answers to "Save changes to NAME?"; none left: Discard, so that a test that
    /// does not expect the question goes on as if it had not been asked.
    std::deque<SaveAnswer> saveAnswers;
    std::deque<bool> confirmAnswers; ///< none left: no

    /// What each dialog proposed when it was shown.
    QList<FileDialogState> shownFiles;
    QList<FontDialogState> shownFonts;
    QList<ColourDialogState> shownColours;
    /// The document names the save question was asked for.
    QStringList shownSaveQuestions;
    QStringList shownQuestions; ///< the texts of the questions asked

protected:
    bool runFile(FileDialogState& state, QWidget*) override {
        shownFiles.append(state);
        if (fileAnswers.empty()) {
            return false;
        }
        const FileAnswer a = fileAnswers.front();
        fileAnswers.pop_front();
        if (a.fileName.isEmpty()) {
            return false;
        }
        state.fileName = a.fileName;
        if (a.filterIndex != 0) {
            state.filterIndex = a.filterIndex;
        }
        return true;
    }
    bool runFont(FontDialogState& state, QWidget*) override {
        shownFonts.append(state);
        if (fontAnswers.empty() || !fontAnswers.front()) {
            if (!fontAnswers.empty()) {
                fontAnswers.pop_front();
            }
            return false;
        }
        state = *fontAnswers.front();
        fontAnswers.pop_front();
        return true;
    }
    bool runColour(ColourDialogState& state, QWidget*) override {
        shownColours.append(state);
        if (colourAnswers.empty()) {
            return false;
        }
        const std::optional<QColor> a = colourAnswers.front();
        colourAnswers.pop_front();
        if (a) {
            state.colour = *a;
        }
        return a.has_value();
    }
    SaveAnswer runSaveQuestion(const QString& documentName, QWidget*) override {
        shownSaveQuestions.append(documentName);
        if (saveAnswers.empty()) {
            return SaveAnswer::Discard;
        }
        const SaveAnswer a = saveAnswers.front();
        saveAnswers.pop_front();
        return a;
    }
    bool runConfirm(const QString&, const QString& text, QWidget*) override {
        shownQuestions.append(text);
        if (confirmAnswers.empty()) {
            return false;
        }
        const bool yes = confirmAnswers.front();
        confirmAnswers.pop_front();
        return yes;
    }
};

/// A dialog that counts its showings instead of running a modal loop.
class CountingDialog : public QDialog {
public:
    int exec() override {
        ++shown;
        return QDialog::Rejected;
    }
    int shown = 0;
};

/// The About box and the promotion window as counting dialogs, handed to the window;
/// declared after the window's Started, so they go before it.
struct CountedInfoWindows {
    explicit CountedInfoWindows(DesignerWindow& f) { f.setInfoWindows(&about, &promo); }
    CountingDialog about;
    CountingDialog promo;
};

/// Shows the window and makes it active: shortcuts act in the active window only.
inline void showActive(DesignerWindow& f) {
    f.show();
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
}

/// Captures the error boxes shown while it lives.
class ErrorCapture {
public:
    ErrorCapture() {
        previous_ = ErrorBox::setSink([this](QWidget*, const QString& title, const QString& text) {
            titles.append(title);
            texts.append(text);
        });
    }
    ~ErrorCapture() { ErrorBox::setSink(previous_); }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    QStringList titles;
    QStringList texts;

private:
    ErrorBox::Sink previous_;
};

/// A fresh temporary folder made the working directory (the start folder of a window
/// created while it lives); the previous working directory comes back afterwards.
class StartFolder {
public:
    StartFolder() : previous_(QDir::currentPath()) {
        QVERIFY2(dir_.isValid(), "no temporary folder");
        QDir::setCurrent(dir_.path());
    }
    ~StartFolder() { QDir::setCurrent(previous_); }
    StartFolder(const StartFolder&) = delete;
    StartFolder& operator=(const StartFolder&) = delete;

    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

    /// Writes bytes to name inside the folder.
    void write(const QString& name, const QByteArray& bytes) const {
        QFile f(file(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
    }
    /// texts with every "{name}" replaced by the absolute path of name in the folder:
    /// the file name an error box shows beneath its text.
    QStringList expand(QStringList texts) const {
        static const QRegularExpression placeholder(QStringLiteral("\\{([^}]*)\\}"));
        for (QString& t : texts) {
            QRegularExpressionMatch m;
            while ((m = placeholder.match(t)).hasMatch()) {
                t.replace(m.capturedStart(), m.capturedLength(),
                          QDir::toNativeSeparators(file(m.captured(1))));
            }
        }
        return texts;
    }
    QByteArray read(const QString& name) const {
        QFile f(file(name));
        if (!f.open(QIODevice::ReadOnly)) {
            return {};
        }
        return f.readAll();
    }

private:
    QString previous_;
    QTemporaryDir dir_;
};

/// The options file bytes for the three switches and the level, with CR LF.
inline QByteArray optionsBytes(int exportpressed, int showstatus, int progressive, int level) {
    QByteArray b;
    b.append(char(exportpressed)).append(char(showstatus)).append(char(progressive));
    b.append(char(level)).append("\r\n");
    return b;
}

/// A window started in folder with the given options file (none: no file), scripted
/// dialogs, and the error boxes of its start-up captured into errors.
struct Started {
    std::unique_ptr<StartFolder> folder;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<ErrorCapture> errors;
    std::unique_ptr<DesignerWindow> form;
};

/// text: the caption's text renderer (null: the system's fonts); must outlive the window.
inline Started start(const std::optional<QByteArray>& options = optionsBytes(0, 0, 0, 0),
                     tessaly::TextRenderer* text = nullptr) {
    Started s;
    s.folder = std::make_unique<StartFolder>();
    if (options) {
        s.folder->write(QStringLiteral("tessaly2.opt"), *options);
    }
    s.dialogs = std::make_unique<ScriptedDialogs>();
    s.errors = std::make_unique<ErrorCapture>();
    s.form = std::make_unique<DesignerWindow>(s.dialogs.get(), text);
    return s;
}

/// Draws captions with the system's fonts and counts the calls.
class CountingText : public tessaly::TextRenderer {
public:
    void textOut(tessaly::Surface& surface, int32_t x, int32_t y, std::string_view text,
                 const tessaly::LogFont& font, tessaly::Rgb foreground, tessaly::Rgb background,
                 Box box = Box::Opaque, Tone tone = Tone::Normal) override {
        ++calls;
        lastFont = font;
        real.textOut(surface, x, y, text, font, foreground, background, box, tone);
    }
    Measure measure(std::string_view text, const tessaly::LogFont& font) override {
        return real.measure(text, font);
    }
    tessaly::FontTextRenderer real;
    int calls = 0;
    tessaly::LogFont lastFont;
};

/// The normal button of design rendered by the core alone on a fresh surface with the
/// window's button face and text renderer.
inline std::unique_ptr<tessaly::Surface>
coreRender(DesignerWindow& form, const tessaly::ButtonDesign& design, bool pressed = false) {
    auto surface = std::make_unique<tessaly::Surface>(tessaly::Surface::kClientArea,
                                                      form.surface().buttonFace());
    tessaly::RenderState state;
    tessaly::ButtonRenderer renderer(design, state, *surface, form.textRenderer());
    if (pressed) {
        renderer.drawbuttonpressed();
    } else {
        renderer.drawbutton(0);
    }
    return surface;
}

/// The first pixel of rect where a and b differ, as "(x, y) a=#rrggbb b=#rrggbb", or an
/// empty string when they agree everywhere in rect.
inline QString firstDifference(const tessaly::Surface& a, const tessaly::Surface& b,
                               const tessaly::Rect& rect) {
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        for (int32_t x = rect.left; x < rect.right; ++x) {
            const uint32_t pa = a.pixel(x, y).argb();
            const uint32_t pb = b.pixel(x, y).argb();
            if (pa != pb) {
                return QStringLiteral("(%1, %2) a=#%3 b=#%4")
                    .arg(x)
                    .arg(y)
                    .arg(pa & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                    .arg(pb & 0xFFFFFF, 6, 16, QLatin1Char('0'));
            }
        }
    }
    return {};
}

/// A value of the window as text, by key: "status" (visible status text), "simple"
/// (simple-mode text), "mode" ("Button", "Text"), a design field or option by its name,
/// or a control by its name: a slider's position, an edit box's text, a check box's or
/// radio button's state as "1"/"0"; "<control>.min", ".max", ".enabled" likewise.
inline QString valueOf(DesignerWindow& f, const QString& key) {
    const tessaly::ButtonDesign& d = f.state().design;
    const tessaly::Options& o = f.state().options;
    QMap<QString, qint64> numbers{
        {"compression", o.compression},   {"exportpressed", o.exportpressed},
        {"showstatus", o.showstatus},     {"progressive", o.progressive},
        {"updating", f.state().updating}, {"pressedshown", f.state().render.pressedshown}};
    // Every design field by its member name, numbers as the table reads them.
    for (const tessaly::DesignFields::Row& row : tessaly::DesignFields::all()) {
        const QString name = QString::fromLatin1(row.name.data(), qsizetype(row.name.size()));
        if (row.numeric()) {
            numbers.insert(name, row.get(d));
        } else if (key == name) {
            return QString::fromStdString(d.*row.text);
        }
    }
    if (numbers.contains(key)) {
        return QString::number(numbers.value(key));
    }
    if (key == "status") {
        return ctl<StatusBar>(f, "StatusBar1")->text();
    }
    if (key == "simple") {
        return ctl<StatusBar>(f, "StatusBar1")->simpleText();
    }
    if (key == "mode") {
        return ctl<QRadioButton>(f, "Button")->isChecked()   ? "Button"
               : ctl<QRadioButton>(f, "btntxt")->isChecked() ? "Text"
                                                             : "none";
    }
    const QString name = key.section('.', 0, 0);
    const QString part = key.section('.', 1);
    QWidget* w = f.findChild<QWidget*>(name);
    if (w == nullptr) {
        return QStringLiteral("<no such key>");
    }
    if (part == "enabled") {
        return w->isEnabled() ? "1" : "0";
    }
    if (auto* bar = qobject_cast<QAbstractSlider*>(w)) {
        return QString::number(part == "min"   ? bar->minimum()
                               : part == "max" ? bar->maximum()
                                               : bar->value());
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        return edit->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        return button->isChecked() ? "1" : "0";
    }
    return QStringLiteral("<unreadable>");
}

/// Checks "key=value" expectations; returns the mismatches, one per line.
inline QString mismatches(DesignerWindow& f, const QStringList& expectations) {
    QStringList wrong;
    for (const QString& e : expectations) {
        const qsizetype eq = e.indexOf('=');
        const QString key = e.left(eq);
        const QString want = e.mid(eq + 1);
        const QString got = valueOf(f, key);
        if (got != want) {
            wrong << QStringLiteral("%1: got '%2', want '%3'").arg(key, got, want);
        }
    }
    return wrong.join('\n');
}

/// Runs "Name=value" steps: a slider moved to a position as the user would move it, a
/// check or radio button set ("1"/"0"), or Edit8 given a text followed by a key release.
inline void apply(DesignerWindow& f, const QStringList& steps) {
    for (const QString& step : steps) {
        const QString name = step.section('=', 0, 0);
        const QString value = step.section('=', 1);
        QWidget* w = f.findChild<QWidget*>(name);
        QVERIFY2(w, qPrintable(name));
        if (auto* bar = qobject_cast<ScrollBar*>(w)) {
            bar->setValue(value.toInt());
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            button->setChecked(value == "1");
        } else if (w == ctl<QLineEdit>(f, "Edit8")) {
            ctl<QLineEdit>(f, "Edit8")->setText(value);
            QTest::keyRelease(ctl<QLineEdit>(f, "Edit8"), Qt::Key_A);
        } else {
            QFAIL(qPrintable("cannot apply " + step));
        }
    }
}

/// A press of the left button at point (relative to the shape) on Shape1 or Shape2,
/// delivered to the shape itself, so the window need not be shown.
inline void pressShape(DesignerWindow& f, const char* shape, QPoint point) {
    QTest::mousePress(ctl<QWidget>(f, shape), Qt::LeftButton, Qt::NoModifier, point);
}
inline void releaseShape(DesignerWindow& f, const char* shape) {
    QTest::mouseRelease(ctl<QWidget>(f, shape), Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
}

/// The preview area, where every button the sliders allow is drawn.
inline const tessaly::Rect kPreview = tessaly::ButtonRenderer::kPreviewArea;

} // namespace formtest

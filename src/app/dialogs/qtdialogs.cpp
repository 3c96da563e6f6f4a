#include "app/dialogs/qtdialogs.h"

#include "app/widgets/errorbox.h"
#include "app/widgets/usersettings.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

/// The question boxes' buttons with their mnemonics (Alt+S saves, Alt+D discards ...):
/// Qt's own texts for these buttons have none.
void giveMnemonics(QMessageBox& box) {
    const struct {
        QMessageBox::StandardButton button;
        const char* text;
    } texts[] = {
        {QMessageBox::Save, "&Save"},     {QMessageBox::Discard, "&Discard"},
        {QMessageBox::Cancel, "&Cancel"}, {QMessageBox::Yes, "&Yes"},
        {QMessageBox::No, "&No"},
    };
    for (const auto& t : texts) {
        if (QAbstractButton* button = box.button(t.button)) {
            button->setText(QString::fromLatin1(t.text));
        }
    }
}

} // namespace

bool QtDialogs::runFile(FileDialogState& state, QWidget* parent) {
    QFileDialog dialog(parent, state.title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(state.kind == FileDialogState::Kind::Open ? QFileDialog::AcceptOpen
                                                                   : QFileDialog::AcceptSave);
    // A typed name of a missing file comes back; opening it then reports the error.
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const auto& [description, pattern] : state.filterEntries()) {
        filters << QStringLiteral("%1 (%2)").arg(description, pattern);
    }
    dialog.setNameFilters(filters);
    if (state.filterIndex >= 1 && state.filterIndex <= filters.size()) {
        dialog.selectNameFilter(filters[state.filterIndex - 1]);
    }
    if (!state.help.isEmpty()) {
        // Beneath the name and filter rows of Qt's own dialog, across its whole width.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            auto* help = new QLabel(state.help, &dialog);
            help->setObjectName(QStringLiteral("filterHelp"));
            help->setWordWrap(true);
            grid->addWidget(help, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }
    // The default extension is added by DialogSeam::execute, the same for every dialog.
    if (!state.fileName.isEmpty()) {
        dialog.selectFile(state.fileName);
    }
    // The folders of the recent files, offered in the dialog's history.
    if (!state.history.isEmpty()) {
        dialog.setHistory(state.history);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    state.fileName = dialog.selectedFiles().constFirst();
    state.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (state.filterIndex < 1) {
        state.filterIndex = 1;
    }
    return true;
}

bool QtDialogs::runFont(FontDialogState& state, QWidget* parent) {
    // A face the system lacks ("Arial" where only its metric twin is installed) is
    // proposed as the installed family it matches, the face the caption is drawn with,
    // rather than as whatever the dialog's list falls back to.
    const QString face = QFontDatabase::families().contains(state.face, Qt::CaseInsensitive)
                             ? state.face
                             : QFontInfo(QFont(state.face)).family();
    QFont initial(face);
    initial.setPixelSize(state.pixelHeight);
    initial.setWeight(static_cast<QFont::Weight>(state.weight));
    initial.setItalic(state.italic);
    QFontDialog dialog(initial, parent);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    // Face, style and size only: the effects (strike-out, underline) and the writing
    // system are not offered.
    for (QGroupBox* box : dialog.findChildren<QGroupBox*>()) {
        if (!box->findChildren<QCheckBox*>().isEmpty()) {
            box->hide();
        }
    }
    for (QComboBox* combo : dialog.findChildren<QComboBox*>()) {
        combo->hide();
    }
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->buddy() != nullptr && label->buddy()->isHidden()) {
            label->hide();
        }
    }
    // The effects box shared its row with the sample; without it the sample would
    // collapse to nothing.
    if (auto* sample = dialog.findChild<QLineEdit*>(QStringLiteral("qt_fontDialog_sampleEdit"))) {
        sample->setMinimumHeight(48);
    }
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    const QFont chosen = dialog.selectedFont();
    state.face = chosen.family();
    // The dialog works in points; the size is kept (in pixels at 96 dpi) only so the
    // next showing proposes it again.
    if (chosen.pixelSize() > 0) {
        state.pixelHeight = chosen.pixelSize();
    } else if (chosen.pointSizeF() > 0) {
        state.pixelHeight = qRound(chosen.pointSizeF() * 96.0 / 72.0);
    }
    state.weight = chosen.weight();
    state.italic = chosen.italic();
    return true;
}

namespace {

/// The user setting that keeps the colour dialog's custom colours, as "#rrggbb" names in
/// the dialog's order.
constexpr auto kCustomColoursKey = "colourDialog/customColours";

} // namespace

bool QtDialogs::runColour(ColourDialogState& state, QWidget* parent) {
    // The custom colours are the dialog's, shared by every showing in this run; they come
    // from the settings at each showing and go back when it closes, cancelled or not, as
    // the user may add some and then cancel.
    {
        const QStringList kept =
            UserSettings::open().value(QLatin1String(kCustomColoursKey)).toStringList();
        for (int i = 0; i < kept.size() && i < QColorDialog::customCount(); ++i) {
            const QColor c = QColor::fromString(kept[i]);
            if (c.isValid()) {
                QColorDialog::setCustomColor(i, c);
            }
        }
    }
    // Qt's own dialog, not the desktop's: it has the HTML (#rrggbb) field and the screen
    // picker, and the custom colours above. No alpha channel: a design's colours are
    // opaque.
    QColorDialog dialog(state.colour, parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setWindowTitle(state.title);
    const int result = dialog.exec();
    QStringList kept;
    for (int i = 0; i < QColorDialog::customCount(); ++i) {
        kept << QColorDialog::customColor(i).name();
    }
    UserSettings::open().setValue(QLatin1String(kCustomColoursKey), kept);
    if (result != QDialog::Accepted) {
        return false;
    }
    const QColor chosen = dialog.selectedColor();
    state.colour = QColor(chosen.red(), chosen.green(), chosen.blue());
    return true;
}

DialogSeam::SaveAnswer QtDialogs::runSaveQuestion(const QString& documentName, QWidget* parent) {
    QMessageBox box(QMessageBox::Warning, ErrorBox::title(),
                    QStringLiteral("Save changes to %1?").arg(documentName),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    giveMnemonics(box);
    switch (box.exec()) {
    case QMessageBox::Save:
        return SaveAnswer::Save;
    case QMessageBox::Discard:
        return SaveAnswer::Discard;
    default:
        return SaveAnswer::Cancel;
    }
}

bool QtDialogs::runConfirm(const QString& title, const QString& text, QWidget* parent) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    giveMnemonics(box);
    return box.exec() == QMessageBox::Yes;
}

#include "app/actions/fileactions.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QStringList>

#include <filesystem>
#include <optional>

#include "app/actions/designerview.h"
#include "app/dialogs/dialogseam.h"
#include "app/document/designdocument.h"
#include "app/widgets/errorbox.h"
#include "core/base/error.h"
#include "core/base/errortext.h"
#include "core/base/exactmath.h"
#include "core/files/buttonfile.h"
#include "core/files/designfields.h"

using tessaly::ButtonDesign;
using tessaly::DesignFields;

FileActions::FileActions(DesignerView& view, QObject* parent)
    : QObject(parent), view_(view), recentMenu_(new QMenu(view.widget())) {
    openDialog_.kind = FileDialogState::Kind::Open;
    openDialog_.title = QStringLiteral("Open Tessaly2 file");
    openDialog_.filter = QStringLiteral("Tessaly2 file|*.tl2");
    openDialog_.defaultExt = QStringLiteral("tl2");
    saveDialog_.kind = FileDialogState::Kind::Save;
    saveDialog_.title = QStringLiteral("Save Tessaly2 file");
    saveDialog_.filter = openDialog_.filter;
    saveDialog_.defaultExt = openDialog_.defaultExt;
}

std::string FileActions::localPath(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

QString FileActions::shownFileName(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

void FileActions::open() {
    if (!maySaveChanges()) {
        return;
    }
    DesignDocument& document = view_.document();
    openDialog_.history = document.recent().folders();
    if (!view_.dialogs().execute(openDialog_, view_.widget())) {
        return;
    }
    ErrorBox::aboutFile(shownFileName(openDialog_.fileName),
                        [this] { openButtonFile(localPath(openDialog_.fileName)); });
    document.recent().add(openDialog_.fileName);
    document.setFileName(openDialog_.fileName);
}

void FileActions::openFile(const QString& path) {
    openLocalFile(localPath(path));
}

void FileActions::openLocalFile(const std::string& path) {
    if (!maySaveChanges()) {
        return;
    }
    const QString name = QFile::decodeName(QByteArray::fromStdString(path));
    view_.step(DesignHistory::kOwnStep, [this, &path, &name] {
        ErrorBox::aboutFile(shownFileName(name), [this, &path] { openButtonFile(path); });
        view_.document().recent().add(name);
        view_.document().setFileName(name);
    });
}

void FileActions::openButtonFile(const std::string& path) {
    // Read into a copy and apply it only once the whole file was read: a file that fails
    // part-way leaves the design, the controls and the preview as they were.
    DesignDocument& document = view_.document();
    ButtonDesign loaded = document.design();
    tessaly::ButtonFile::ReadNotes notes;
    const bool captionOn = tessaly::ButtonFile::open(path, loaded, {}, &notes);
    // The reader gives a file's path relative to the working folder when the design's
    // name was relative; the file dialogs move that folder, so the window holds it whole:
    // the working folder in front, and otherwise as written ("link/../t.png" is not
    // "t.png" when link is a symbolic link).
    for (const DesignFields::Row& row : DesignFields::all()) {
        if (row.type == DesignFields::Type::Path && !(loaded.*row.text).empty()) {
            std::error_code error;
            const std::filesystem::path whole = std::filesystem::absolute(loaded.*row.text, error);
            if (!error) {
                loaded.*row.text = whole.string();
            }
        }
    }
    // The reader refuses heights and depths for which no percentage exists, so this
    // holds for every design an open can produce; checked before anything changes.
    const std::optional<int32_t> pct = tessaly::percentFromDepth(loaded.depth, loaded.buttonheight);
    if (!pct) {
        throw tessaly::Error(tessaly::kInvalidNumericInput);
    }
    view_.showOpened(loaded, captionOn, *pct);
    // A design from a later version opens with what this version knows, one whose extended
    // lines stop early with those before the line that stopped them; what was passed over
    // is named, whether or not status messages are on, since saving leaves it out.
    if (!notes.empty()) {
        QStringList texts;
        for (const std::string& text : notes.texts()) {
            texts << QString::fromStdString(text);
        }
        QString shown = texts.join(QStringLiteral("; "));
        shown[0] = shown[0].toUpper();
        view_.notice(shown);
    }
    // One step of its own, clean: undo brings back the design (and file) before it.
    document.history().recordOpen(view_.snapshot(), document.fileName(),
                                  QFile::decodeName(QByteArray::fromStdString(path)));
}

bool FileActions::saveAs() {
    DesignDocument& document = view_.document();
    // The dialog opens on the document's file (its folder and name) once it has one.
    if (!document.fileName().isEmpty()) {
        saveDialog_.fileName = document.fileName();
    }
    saveDialog_.history = document.recent().folders();
    if (!view_.dialogs().execute(saveDialog_, view_.widget())) {
        return false;
    }
    // A saved design always ends in .tl2, so that Open, a drop and the desktop's file
    // type find it again: "button v1.2" has an extension for the dialog, not for us.
    if (!saveDialog_.fileName.endsWith(QStringLiteral(".tl2"), Qt::CaseInsensitive)) {
        saveDialog_.fileName += QStringLiteral(".tl2");
    }
    saveTo(saveDialog_.fileName);
    return true;
}

bool FileActions::save() {
    const QString fileName = view_.document().fileName();
    if (fileName.isEmpty()) {
        return saveAs();
    }
    saveTo(fileName);
    return true;
}

void FileActions::saveTo(const QString& fileName) {
    DesignDocument& document = view_.document();
    ErrorBox::aboutFile(shownFileName(fileName), [this, &document, &fileName] {
        tessaly::ButtonFile::save(localPath(fileName), document.design(), view_.captionOn());
    });
    view_.status(QStringLiteral("Button saved"));
    // The next change is a step of its own, never merged into the saved one.
    document.history().breakMerge();
    document.history().stack().setClean();
    document.history().filed(fileName);
    document.recent().add(fileName);
    document.setFileName(fileName);
}

bool FileActions::maySaveChanges() {
    DesignDocument& document = view_.document();
    if (!document.isModified()) {
        return true;
    }
    switch (view_.dialogs().askSaveChanges(document.name(), view_.widget())) {
    case DialogSeam::SaveAnswer::Save: {
        bool saved = false;
        ErrorBox::run(view_.widget(), [this, &saved] { saved = save(); });
        return saved;
    }
    case DialogSeam::SaveAnswer::Discard:
        return true;
    case DialogSeam::SaveAnswer::Cancel:
        break;
    }
    return false;
}

void FileActions::showRecentMenu(const QPoint& at) {
    recentMenu_->clear();
    const QStringList files = view_.document().recent().list();
    if (files.isEmpty()) {
        recentMenu_->addAction(QStringLiteral("No recent files"))->setEnabled(false);
    }
    for (int i = 0; i < files.size(); ++i) {
        // &1 ... &9, &0: each entry has its key.
        const QString label = QStringLiteral("&%1 %2").arg((i + 1) % 10).arg(files[i]);
        const QString file = files[i];
        connect(recentMenu_->addAction(label), &QAction::triggered, this, [this, file] {
            view_.step(DesignHistory::kOwnStep, [this, file] { openFile(file); });
        });
    }
    recentMenu_->popup(at);
    if (!files.isEmpty()) {
        recentMenu_->setActiveAction(recentMenu_->actions().constFirst());
    }
}

#pragma once
// The window's file actions: Open (its dialog, a dropped file, a command-line argument,
// the recent-files menu), Save, Save As, and the question before unsaved changes would be
// lost. They read and write the document (designdocument.h) and reach the window only
// through DesignerView.

#include <QObject>
#include <QString>

#include <string>

#include "app/dialogs/filedialogstate.h"

class DesignerView;
class QMenu;
class QPoint;

class FileActions : public QObject {
    Q_OBJECT
public:
    explicit FileActions(DesignerView& view, QObject* parent = nullptr);

    /// The Open button and Ctrl+O: asks for a file after the unsaved-changes question.
    void open();
    /// Opens the button file at path (a local file name) as Open does after its dialog:
    /// on success every control follows the design and it is one step of the history; an
    /// error is shown in the error box and leaves design and window as they were.
    void openFile(const QString& path);
    /// As openFile, for a name given as the file system's bytes: a command-line argument
    /// need not be UTF-8 ("caf\xe9.tl2"), and a QString would not keep such a name.
    void openLocalFile(const std::string& path);
    /// The Save button and Ctrl+Shift+S: the Save dialog, proposing the document's file;
    /// false when cancelled.
    bool saveAs();
    /// Ctrl+S: to the document's file, or through the Save dialog while untitled.
    bool save();
    /// With unsaved changes asks "Save changes to NAME?"; true when the caller may go on
    /// (saved or discarded), false on Cancel or when the save did not happen.
    bool maySaveChanges();

    /// The recent files as Ctrl+R and the Open button's context menu show them.
    QMenu* recentMenu() const { return recentMenu_; }
    /// Shows the recent-files menu at at (global coordinates), its first entry active.
    void showRecentMenu(const QPoint& at);

    /// A local file name as the file system's bytes.
    static std::string localPath(const QString& name);
    /// A file's name as the error box shows it beneath the error: its absolute path.
    static QString shownFileName(const QString& path);

private:
    /// Reads path into a copy of the design, applies it when the whole file was read and
    /// records the open; throws and changes nothing otherwise.
    void openButtonFile(const std::string& path);
    void saveTo(const QString& fileName);

    DesignerView& view_;
    // The dialogs' memories (title, filter, last name ...), kept for the whole run.
    FileDialogState openDialog_;
    FileDialogState saveDialog_;
    QMenu* recentMenu_ = nullptr;
};

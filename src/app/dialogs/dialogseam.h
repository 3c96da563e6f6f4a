#pragma once
// The window's way to its modal dialogs. The window calls execute(); the real program
// shows Qt's file, font and colour dialogs (QtDialogs), tests answer with a scripted
// subclass.

#include "app/dialogs/colourdialogstate.h"
#include "app/dialogs/filedialogstate.h"
#include "app/dialogs/fontdialogstate.h"

#include <QString>

class QWidget;

class DialogSeam {
public:
    virtual ~DialogSeam() = default;

    /// Shows a file dialog proposing state.fileName; on acceptance stores the chosen
    /// name (with the default extension added where the user typed none) and filter
    /// index in state, and makes the chosen file's folder the working directory, as the
    /// platform's dialogs do. Returns false when cancelled; state is then unchanged.
    bool execute(FileDialogState& state, QWidget* parent);

    /// Shows the font dialog on state's font; on acceptance stores the chosen face,
    /// size, weight and italic flag in state. Returns false when cancelled.
    bool execute(FontDialogState& state, QWidget* parent) { return runFont(state, parent); }

    /// Shows the colour dialog on state's colour; on acceptance stores the chosen colour
    /// (opaque) in state. Returns false when cancelled; state is then unchanged.
    bool execute(ColourDialogState& state, QWidget* parent) { return runColour(state, parent); }

    /// The answers to "Save changes to NAME?".
    enum class SaveAnswer { Save, Discard, Cancel };
    /// Asks whether the unsaved changes of the document documentName are saved before
    /// they would be lost; closing the question is Cancel.
    SaveAnswer askSaveChanges(const QString& documentName, QWidget* parent) {
        return runSaveQuestion(documentName, parent);
    }
    /// Asks a yes-or-no question (title, text); returns true for yes. No is the default
    /// answer, so Enter or Escape never replaces anything by accident.
    bool confirm(const QString& title, const QString& text, QWidget* parent) {
        return runConfirm(title, text, parent);
    }

    /// name with "." + defaultExt appended when its file-name part has no extension.
    static QString withDefaultExt(const QString& name, const QString& defaultExt);

protected:
    /// Shows the dialog; on acceptance sets state.fileName (as typed) and
    /// state.filterIndex and returns true.
    virtual bool runFile(FileDialogState& state, QWidget* parent) = 0;
    virtual bool runFont(FontDialogState& state, QWidget* parent) = 0;
    virtual bool runColour(ColourDialogState& state, QWidget* parent) = 0;
    virtual SaveAnswer runSaveQuestion(const QString& documentName, QWidget* parent) = 0;
    virtual bool runConfirm(const QString& title, const QString& text, QWidget* parent) = 0;
};

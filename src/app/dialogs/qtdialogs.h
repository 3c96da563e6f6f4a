#pragma once
// The real dialogs: Qt's own (not the desktop's) file dialog and font dialog, set up as
// the window's dialogs ask: no overwrite question, no insistence on an existing file,
// the filters as given (with the dialog's help text beneath), a font dialog without
// effects, a colour dialog with its hexadecimal field, screen picker and the user's
// custom colours (kept in the user's settings from one start to the next), and a plain
// yes-or-no question box.

#include "app/dialogs/dialogseam.h"

class QtDialogs : public DialogSeam {
protected:
    bool runFile(FileDialogState& state, QWidget* parent) override;
    bool runFont(FontDialogState& state, QWidget* parent) override;
    bool runColour(ColourDialogState& state, QWidget* parent) override;
    SaveAnswer runSaveQuestion(const QString& documentName, QWidget* parent) override;
    bool runConfirm(const QString& title, const QString& text, QWidget* parent) override;
};

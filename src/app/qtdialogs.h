#pragma once
// The real dialogs: Qt's own (not the desktop's) file dialog and font dialog, set up as
// the window's dialogs ask: no overwrite question, no insistence on an existing file,
// the filters as given, and a font dialog without effects.

#include "app/dialogseam.h"

class QtDialogs : public DialogSeam {
protected:
    bool runFile(FileDialogState& state, QWidget* parent) override;
    bool runFont(FontDialogState& state, QWidget* parent) override;
    SaveAnswer runSaveQuestion(const QString& documentName, QWidget* parent) override;
};

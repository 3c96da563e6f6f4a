/*
 * Wraps the file dialog's virtual hook so that, only after acceptance, the chosen name is
 * completed with its extension, then stored, and its folder made the working directory.
 */
#include "app/dialogs/dialogseam.h"

#include <QDir>
#include <QFileInfo>

#include <string>

#include "core/base/filenames.h"

bool DialogSeam::execute(FileDialogState& state, QWidget* parent) {
    // The hook works on a copy, so whatever it changed before a cancel is dropped.
    FileDialogState answer = state;
    if (!runFile(answer, parent)) {
        return false;
    }
    answer.fileName = withDefaultExt(answer.fileName, state.defaultExt);
    state = answer;
    const QString folder = QFileInfo(state.fileName).absolutePath();
    if (!folder.isEmpty()) {
        QDir::setCurrent(folder);
    }
    return true;
}

QString DialogSeam::withDefaultExt(const QString& name, const QString& defaultExt) {
    if (defaultExt.isEmpty() || name.isEmpty()) {
        return name;
    }
    // The command line's rule: any dot in the file-name part starts an extension.
    if (tessaly::FileNames::extensionDot(name.toStdString()) != std::string::npos) {
        return name;
    }
    return name + QLatin1Char('.') + defaultExt;
}

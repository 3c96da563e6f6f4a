#include "app/document/designdocument.h"

#include <QFileInfo>

DesignDocument::DesignDocument(DesignHistory::Apply show, QObject* parent)
    : QObject(parent), history_(std::move(show)) {
    // Every change of the design may make it equal its file again, or differ from it.
    connect(&history_, &DesignHistory::currentChanged, this, &DesignDocument::titleChanged);
}

DesignDocument::~DesignDocument() {
    // The undo stack says its clean state changed while it is destroyed, after the members
    // the title is made of: nothing may answer it then.
    history_.stack().disconnect(this);
    history_.disconnect(this);
}

void DesignDocument::setFileName(const QString& fileName) {
    fileName_ = fileName;
    emit titleChanged();
}

bool DesignDocument::isModified() const {
    return !history_.matchesFile(fileName_);
}

QString DesignDocument::name() const {
    return fileName_.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(fileName_).fileName();
}

QString DesignDocument::title() const {
    static const QString app = QStringLiteral("Tessaly 2.0");
    if (fileName_.isEmpty()) {
        return isModified() ? app + QStringLiteral("[*]") : app;
    }
    return name() + QStringLiteral("[*] \u2013 ") + app;
}

#include "app/widgets/optionslocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>

#include "core/base/error.h"
#include "core/base/errortext.h"
#include "core/files/optionsfile.h"

OptionsLocation OptionsLocation::configFolder() {
    OptionsLocation location;
    location.configPath_ =
        tessaly::OptionsFile::configPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    return location;
}

std::string OptionsLocation::readPath() const {
    return inConfigFolder() ? configPath_ : std::string(tessaly::OptionsFile::kFileName);
}

std::string OptionsLocation::writePath(const std::string& startdir) const {
    return inConfigFolder() ? configPath_ : tessaly::OptionsFile::path(startdir);
}

QString OptionsLocation::shownName(const std::string& path) const {
    return QFileInfo(QFile::decodeName(path.c_str())).absoluteFilePath();
}

bool OptionsLocation::shouldRead() const {
    if (!inConfigFolder()) {
        return true;
    }
    // A dangling link or a folder in its place is still read, and reported.
    const QFileInfo info(QFile::decodeName(configPath_.c_str()));
    return info.exists() || info.isSymLink();
}

void OptionsLocation::prepareWrite() const {
    if (!inConfigFolder()) {
        return;
    }
    const QString folder = QFileInfo(QFile::decodeName(configPath_.c_str())).absolutePath();
    if (!QDir().mkpath(folder)) {
        // QDir does not say why; the usual reason is a folder without write access.
        throw tessaly::Error(tessaly::fileErrorText(EACCES), EACCES);
    }
}

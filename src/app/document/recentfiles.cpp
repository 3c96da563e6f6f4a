/*
 * Keeps the recent files in the user settings alone: each call reads the list afresh, and add()
 * writes it back whole, so no member can go stale.
 */
#include "app/document/recentfiles.h"

#include <QFileInfo>

#include "app/widgets/usersettings.h"

namespace {

constexpr auto kKey = "recentFiles";

QSettings settings() {
    return UserSettings::open();
}

} // namespace

QStringList RecentFiles::list() const {
    QStringList files = settings().value(QLatin1String(kKey)).toStringList();
    files.removeAll(QString());
    if (files.size() > kMax) {
        files.resize(kMax);
    }
    return files;
}

void RecentFiles::add(const QString& fileName) {
    const QString path = QFileInfo(fileName).absoluteFilePath();
    QStringList files = list();
    // Removing before prepending moves a known path to the front: adding B to A, B gives B, A.
    // Paths differing in case stay separate entries.
    files.removeAll(path);
    files.prepend(path);
    if (files.size() > kMax) {
        files.resize(kMax);
    }
    settings().setValue(QLatin1String(kKey), files);
}

QStringList RecentFiles::folders() const {
    QStringList dirs;
    for (const QString& f : list()) {
        const QString dir = QFileInfo(f).absolutePath();
        if (!dirs.contains(dir)) {
            dirs.append(dir);
        }
    }
    return dirs;
}

#pragma once
// The files last opened or saved in the designer, newest first, at most kMax, kept in the
// user's settings ($XDG_CONFIG_HOME/tessaly/tessaly.conf) so they survive the run. Names
// are local file names as the file dialogs give them.

#include <QString>
#include <QStringList>

class RecentFiles {
public:
    static constexpr int kMax = 10;

    /// The list as the settings hold it (names no longer on disk included: the menu
    /// shows them and opening one reports the missing file).
    QStringList list() const;
    /// Puts fileName first (as an absolute path), dropping an older entry of it and
    /// whatever falls past kMax.
    void add(const QString& fileName);
    /// The folders of the list, newest first, each once: the file dialogs' history.
    QStringList folders() const;
};

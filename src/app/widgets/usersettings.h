#pragma once
// The user's settings of the designer: $XDG_CONFIG_HOME/tessaly/tessaly.conf
// (~/.config/tessaly/ when that is unset). What the program remembers between runs (the
// recent files, whether the Extended panel is open) goes there; the options file keeps
// its own place.

#include <QSettings>

class UserSettings {
public:
    /// The settings file, opened for reading and writing; changes are written when the
    /// object goes.
    static QSettings open();
};

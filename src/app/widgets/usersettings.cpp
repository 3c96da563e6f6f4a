/*
 * Builds the settings object directly in the caller, since QSettings cannot be copied.
 */
#include "app/widgets/usersettings.h"

QSettings UserSettings::open() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("tessaly"),
                     QStringLiteral("tessaly"));
}

/*
 * Cuts the path's last component at its first dot, then recases it: "my.tool.bin" gives "My",
 * ".tool" an empty title.
 */
#include "app/widgets/apptitle.h"

#include <QFileInfo>

QString applicationTitle(const QString& programPath) {
    QString name = QFileInfo(programPath).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        name.truncate(dot);
    }
    if (name.isEmpty()) {
        return name;
    }
    return name.left(1).toUpper() + name.mid(1).toLower();
}

#include "app/appicon.h"

#include <QString>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerTessalyResources() {
    Q_INIT_RESOURCE(tessaly);
}

void AppIcon::initResources() {
    static const bool registered = [] {
        registerTessalyResources();
        return true;
    }();
    (void)registered;
}

QIcon AppIcon::icon() {
    initResources();
    QIcon icon;
    for (int size : {32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/images/icon-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

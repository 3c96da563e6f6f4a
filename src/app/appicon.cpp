#include "app/appicon.h"

#include <QImageReader>
#include <QPixmap>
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
        // Read by Qt's own PNG reader, named: a reader that may detect the format loads
        // and asks every image-format plug-in first (SVG, GIF, ICO, JPEG), which costs
        // more at start-up than decoding all five pictures.
        QImageReader reader(QStringLiteral(":/images/icon-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

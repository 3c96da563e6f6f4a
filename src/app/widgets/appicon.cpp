#include "app/widgets/appicon.h"

#include <QImageReader>
#include <QPixmap>
#include <QString>

#include "app/widgets/lazyiconengine.h"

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
    // Decoded on first use: nothing asks for the pictures before the first paint on a
    // platform without window decorations, and on X11 they are decoded as before when the
    // window is created.
    QList<QSize> sizes;
    for (int size : kSizes) {
        sizes.append(QSize(size, size));
    }
    return QIcon(new LazyIconEngine(sizes, &AppIcon::decodedIcon));
}

QIcon AppIcon::decodedIcon() {
    initResources();
    QIcon icon;
    for (int size : kSizes) {
        // Read by Qt's own PNG reader, named: a reader that may detect the format loads
        // and asks every image-format plug-in first (SVG, GIF, ICO, JPEG).
        QImageReader reader(QStringLiteral(":/images/icon-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

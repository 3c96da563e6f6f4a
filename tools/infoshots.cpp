// tessaly-infoshots: shows the about window and the promotional window and saves a
// picture of each one's client area. Run under a virtual X server by
// scripts/take-info-screenshots.
//
//   tessaly-infoshots <about.png> <promo.png>

#include <cstdio>
#include <QApplication>
#include <QPixmap>
#include <QTest>

#include "app/dialogs/aboutdialog.h"
#include "app/dialogs/promodialog.h"
#include "app/widgets/appicon.h"

namespace {

bool shoot(QWidget& window, const QString& path) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "window not exposed\n");
        return false;
    }
    QTest::qWait(200); // let the fonts settle and the first paint finish
    const bool saved = window.grab().save(path);
    window.hide();
    if (!saved) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    }
    return saved;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <about.png> <promo.png>\n", argv[0]);
        return 2;
    }
    QApplication::setWindowIcon(AppIcon::icon());
    PromoDialog form2;
    AboutDialog about(&form2);
    const bool ok = shoot(about, QString::fromLocal8Bit(argv[1])) &&
                    shoot(form2, QString::fromLocal8Bit(argv[2]));
    return ok ? 0 : 1;
}

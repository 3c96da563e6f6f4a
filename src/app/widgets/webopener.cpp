#include "app/widgets/webopener.h"

#include <QDesktopServices>

namespace {

// Hands the address to the desktop's URL handler; no command line is built from it.
class DesktopWebOpener final : public WebOpener {
public:
    void open(const QUrl& url, QWidget* /*owner*/) override { QDesktopServices::openUrl(url); }
};

} // namespace

WebOpener& WebOpener::desktop() {
    static DesktopWebOpener opener;
    return opener;
}

QUrl WebOpener::homePage() {
    return QUrl(QStringLiteral(TESSALY_HOME_URL));
}

QUrl WebOpener::orderPage() {
    return QUrl(QStringLiteral(TESSALY_ORDER_URL));
}

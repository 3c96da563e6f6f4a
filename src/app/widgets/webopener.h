#pragma once
// The one way the program opens a web page: it asks the desktop to show an address in
// the user's browser. The information windows hold a WebOpener so tests can watch the
// request instead of starting a browser.

#include <QUrl>

class QWidget;

class WebOpener {
public:
    virtual ~WebOpener() = default;

    /// Asks the desktop to open url. owner is the window that asks (for platforms that
    /// place the browser relative to it); may be null. The result is not examined: no
    /// browser or no handler for the address is not reported.
    virtual void open(const QUrl& url, QWidget* owner) = 0;

    /// The desktop's handler (QDesktopServices::openUrl). Lives as long as the program.
    static WebOpener& desktop();

    /// The program's home page and the extended edition's order page, both chosen at
    /// configuration time (TESSALY_HOME_URL, TESSALY_ORDER_URL).
    static QUrl homePage();
    static QUrl orderPage();
};

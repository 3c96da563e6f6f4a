// Program entry: the application, the designer window (its start-up runs inside its
// creation), the about and promotional windows, then the event loop.
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <memory>

#include "app/appicon.h"
#include "app/apptitle.h"
#include "app/errorbox.h"
#include "app/infowindows.h"
#include "app/tform1.h"

namespace {

// Benchmark hook, never set by users: with TESSALY_QUIT_AFTER_FIRST_PAINT=1 the program
// ends (exit code 0) right after the designer window's first paint, so start-up time
// can be measured as a whole process.
class QuitAfterFirstPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued: the paint completes and reaches the screen first.
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    AppIcon::initResources();
    QApplication::setWindowIcon(AppIcon::icon());
    ErrorBox::setTitle(applicationTitle(QCoreApplication::applicationFilePath()));
    QApplication::setApplicationDisplayName(QString());

    TForm1 form1;
    std::unique_ptr<QDialog> form2(InfoWindows::createPromo());
    std::unique_ptr<QDialog> aboutwin(InfoWindows::createAbout(form2.get()));
    form1.setInfoWindows(aboutwin.get(), form2.get());

    QuitAfterFirstPaint quitHook;
    if (qEnvironmentVariableIntValue("TESSALY_QUIT_AFTER_FIRST_PAINT") == 1) {
        form1.installEventFilter(&quitHook);
    }

    // Centred on the screen at its first showing.
    if (const QScreen* screen = form1.screen()) {
        form1.move(screen->availableGeometry().center() - form1.rect().center());
    }
    form1.show();
    form1.Load->setFocus();
    return app.exec();
}

// The floor for the designer's start-up measurement: an empty Qt Widgets window of the
// designer's client size (481 x 387 pixels) that ends with exit code 0 right after its
// first paint, the same way the designer does with TESSALY_QUIT_AFTER_FIRST_PAINT=1.
// Timed side by side with the designer (scripts/bench-startup), it shows what Qt, the
// platform plug-in and the display cost before the designer's own start begins.
#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

class FloorWindow : public QWidget {
protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            // Queued: the paint completes and reaches the screen first.
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        return QWidget::event(e);
    }

private:
    bool painted_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    FloorWindow window;
    window.setFixedSize(481, 387);
    if (const QScreen* screen = window.screen()) {
        window.move(screen->availableGeometry().center() - window.rect().center());
    }
    window.show();
    return app.exec();
}

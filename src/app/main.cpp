// Placeholder entry: an empty designer-sized window until the real one is built.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tessaly 2.0"));
    window.setFixedSize(481, 387);
    window.show();
    return app.exec();
}

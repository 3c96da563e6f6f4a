#include "app/widgets/errorbox.h"

#include <QApplication>
#include <QMessageBox>

#include "app/widgets/appicon.h"
#include "core/base/errortext.h"

namespace {

ErrorBox::Sink& sink() {
    static ErrorBox::Sink s;
    return s;
}

QString& boxTitle() {
    static QString t;
    return t;
}

void showCritical(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
    // The program sets its icon for every window just after the main window's first paint;
    // a box of the start-up itself comes before that and carries the icon on its own.
    if (QApplication::windowIcon().isNull()) {
        box.setWindowIcon(AppIcon::icon());
    }
    box.exec();
}

} // namespace

ErrorBox::Sink ErrorBox::setSink(Sink s) {
    Sink previous = std::move(sink());
    sink() = std::move(s);
    return previous;
}

void ErrorBox::setTitle(const QString& title) {
    boxTitle() = title;
}

QString ErrorBox::title() {
    return boxTitle();
}

void ErrorBox::show(QWidget* parent, const std::string& text) {
    show(parent, text, QString());
}

void ErrorBox::show(QWidget* parent, const std::string& text, const QString& file) {
    QString message = QString::fromUtf8(tessaly::messageBoxText(text));
    if (!file.isEmpty()) {
        message += QLatin1Char('\n') + file;
    }
    if (sink()) {
        sink()(parent, boxTitle(), message);
    } else {
        showCritical(parent, boxTitle(), message);
    }
}

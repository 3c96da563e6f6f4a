/*
 * Both show() overloads end in one message, which goes to the sink if one is set, otherwise to a
 * modal box that blocks until closed. Sink and title are function-local statics, shared by all
 * callers and created at first use.
 */
#include "app/errorbox.h"

#include <QMessageBox>

#include "core/errortext.h"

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
    box.exec();
}

} // namespace

ErrorBox::Sink ErrorBox::setSink(Sink s) {
    // The old sink is handed back so a caller can restore it; an empty one restores the box.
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

#pragma once
// Finds a control of the designer window by its objectName, the name it has in the
// layout tables. A missing control or one of another type ends the program at once with
// its name, so a renamed or retyped control cannot pass for an absent one.

#include <QtGlobal>
#include <QWidget>

template <class T = QWidget> T* ctl(const QWidget& window, const char* name) {
    T* control = window.findChild<T*>(QString::fromLatin1(name));
    if (control == nullptr) {
        qFatal("the designer window has no %s named %s", T::staticMetaObject.className(), name);
    }
    return control;
}

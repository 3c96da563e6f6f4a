#include "app/infowindows.h"

#include "app/aboutwin.h"
#include "app/adscreen.h"

QDialog* InfoWindows::createPromo() { return new TForm2; }

QDialog* InfoWindows::createAbout(QDialog* promo) {
    return new Taboutwin(qobject_cast<TForm2*>(promo));
}

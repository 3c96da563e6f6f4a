/*
 * Makes each window with new; a promo of another class reaches AboutDialog as null.
 */
#include "app/dialogs/infowindows.h"

#include "app/dialogs/aboutdialog.h"
#include "app/dialogs/promodialog.h"

QDialog* InfoWindows::createPromo() {
    return new PromoDialog;
}

QDialog* InfoWindows::createAbout(QDialog* promo) {
    return new AboutDialog(qobject_cast<PromoDialog*>(promo));
}

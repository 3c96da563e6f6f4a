/*
 * Makes two dialogs; a promo of another class reaches AboutDialog as null.
 */
#include "app/infowindows.h"

#include "app/aboutdialog.h"
#include "app/promodialog.h"

QDialog* InfoWindows::createPromo() {
    return new PromoDialog;
}

QDialog* InfoWindows::createAbout(QDialog* promo) {
    return new AboutDialog(qobject_cast<PromoDialog*>(promo));
}

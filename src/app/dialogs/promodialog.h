#pragma once
// The promotional window: advertises the extended edition over a picture of its main
// window, with "BUY IT NOW" (opens the order page) and "OK" (closes). Frameless, created
// hidden when first needed, shown modally by Exit and by the about window's edition label.

#include "app/dialogs/infodialog.h"

class QFrame;
class QPushButton;

class PromoDialog : public InfoDialog {
    Q_OBJECT
public:
    explicit PromoDialog(QWidget* parent = nullptr);

    QPushButton* Button1 = nullptr; ///< "OK"
    QPushButton* Button2 = nullptr; ///< "BUY IT NOW"
    QFrame* Bevel1 = nullptr;       ///< the lowered box around the feature list

public slots:
    /// Closes the window; whoever showed it continues.
    void Button1Click();
    /// Opens the order page; the window stays open.
    void Button2Click();
};

#pragma once
// The about window: the program's name, version and author over a picture, the home-page
// button and the red edition label that shows the promotional window. Created hidden when
// first needed, shown modally by the main window's About button, hidden again when closed.

#include <QImage>
#include <QPixmap>

#include "app/dialogs/infodialog.h"

class ClickLabel;
class QPushButton;
class PromoDialog;

class AboutDialog : public InfoDialog {
    Q_OBJECT
public:
    /// form2: the promotional window the edition label shows; not owned, may be null
    /// (then the label does nothing).
    explicit AboutDialog(PromoDialog* form2, QWidget* parent = nullptr);

    /// The picture drawn transparently: every pixel of exactly the colour of its
    /// bottom-left pixel becomes fully transparent, all others stay as they are.
    static QPixmap transparentPicture(const QImage& picture);

    /// The caption of the home-page button: the address without its scheme and without
    /// a trailing slash ("https://tessaly.example.org/" gives "tessaly.example.org").
    static QString addressCaption(const QUrl& url);

    QPushButton* Button1 = nullptr; ///< "Close"
    QPushButton* Button2 = nullptr; ///< the home-page address
    ClickLabel* Label11 = nullptr;  ///< the red edition label

public slots:
    /// Closes the window; exec() returns with the result Rejected.
    void Button1Click();
    /// Opens the home page; the window stays open.
    void Button2Click();
    /// Shows the promotional window modally over this one; returns when it closes.
    void Label11Click();

private:
    PromoDialog* form2_;
};

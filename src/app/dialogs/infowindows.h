#pragma once
// Creates the about window and the promotional window. The one place that knows their
// classes, so the window and the program entry only see QDialogs shown with exec().

class QDialog;

class InfoWindows {
public:
    /// The promotional window, hidden; shown modally by Exit and from the about window.
    static QDialog* createPromo();
    /// The about window, hidden; promo is the window its edition label shows.
    static QDialog* createAbout(QDialog* promo);
};

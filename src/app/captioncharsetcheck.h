#pragma once
// Tells the user at once when the caption box holds characters that Windows-1252, the
// character set of the caption and of button files, cannot hold: such a character is
// drawn (and saved) as "?". While the box holds one it takes a warning look (a reddish
// background) and a hint naming the characters; the window also shows warning()
// in its status bar.

#include <QObject>
#include <QPalette>
#include <QString>

class QLineEdit;

class CaptionCharsetCheck : public QObject {
    Q_OBJECT
public:
    /// Watches box from now on (every change of its text, by the user or the program);
    /// box must outlive the check.
    explicit CaptionCharsetCheck(QLineEdit* box);

    /// The distinct characters of text without a Windows-1252 form, in order of first
    /// appearance; empty when every one has a form.
    static QString unstorable(const QString& text);
    /// The status text for text, or an empty string when every character has a form:
    /// "Not in Windows-1252, drawn and saved as "?": Ā ₽".
    static QString warning(const QString& text);

    /// Whether the box shows the warning look now.
    bool warns() const { return warns_; }

    /// The background of the warning look.
    static QColor warningColour();

private:
    void check();

    QLineEdit* box_;
    QPalette normal_;
    bool warns_ = false;
};

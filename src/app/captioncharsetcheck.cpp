/*
 * Marks a text box while its text has characters that the caption's character set lacks. Every
 * textChanged signal runs check(), which takes its message from warning(), which in turn gets the
 * characters from unstorable(). An empty message means nothing is wrong, and warns_ keeps the last
 * outcome so that the normal look is put back once, when a warning ends.
 */
#include "app/captioncharsetcheck.h"

#include <QLineEdit>

#include "app/hintcontroller.h"
#include "core/cp1252.h"

// The palette is copied before check() can tint it; palette changes made to the box later are lost
// when a warning ends.
CaptionCharsetCheck::CaptionCharsetCheck(QLineEdit* box)
    : QObject(box), box_(box), normal_(box->palette()) {
    connect(box, &QLineEdit::textChanged, this, &CaptionCharsetCheck::check);
    // Text already in the box sends no signal, so it is tested here.
    check();
}

QString CaptionCharsetCheck::unstorable(const QString& text) {
    QString found;
    // Going by code points keeps a surrogate pair, such as an emoji, as one character.
    for (const char32_t c : text.toUcs4()) {
        // '?' is the one character whose form is also the replacement.
        if (c != U'?' && tessaly::unicodeToCp1252(c) == '?') {
            const QString one = QString::fromUcs4(&c, 1);
            if (!found.contains(one)) {
                found += one;
            }
        }
    }
    return found;
}

QString CaptionCharsetCheck::warning(const QString& text) {
    const QString found = unstorable(text);
    if (found.isEmpty()) {
        return {};
    }
    QStringList each;
    for (const char32_t c : found.toUcs4()) {
        each << QString::fromUcs4(&c, 1);
    }
    return QStringLiteral("Not in Windows-1252, drawn and saved as \"?\": ") +
           each.join(QLatin1Char(' '));
}

QColor CaptionCharsetCheck::warningColour() {
    return QColor(0xFF, 0xC8, 0xC8);
}

void CaptionCharsetCheck::check() {
    const QString text = warning(box_->text());
    const bool warns = !text.isEmpty();
    if (warns) {
        QPalette look = normal_;
        look.setColor(QPalette::Base, warningColour());
        box_->setPalette(look);
        HintController::setHint(box_, text);
    } else if (warns_) {
        // Runs only on the change from warning to normal, so ordinary typing leaves the palette
        // and hint alone.
        box_->setPalette(normal_);
        HintController::setHint(box_, QString());
    }
    warns_ = warns;
}

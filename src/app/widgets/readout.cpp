/*
 * Formats slider values and gives the boxes that show them their common look. The two jobs are
 * independent: style() sets no text, and text() touches no widget.
 */
#include "app/widgets/readout.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>

#include "app/widgets/windowfonts.h"

using tessaly::DesignFields;

QString Readout::text(DesignFields::Readout form, qint64 value) {
    switch (form) {
    case DesignFields::Readout::Percent:
        return QString::number(value) + QLatin1Char('%');
    case DesignFields::Readout::SignedPercent:
        // QString::number() writes the minus itself, so only the plus is added: 10 gives "+10%", 0
        // gives "0%", -10 gives "-10%".
        return (value > 0 ? QStringLiteral("+") : QString()) + QString::number(value) +
               QLatin1Char('%');
    case DesignFields::Readout::Number:
    case DesignFields::Readout::None:
        break;
    }
    return QString::number(value);
}

QColor Readout::background() {
    // A scroll bar's track is drawn between the button face and its highlight, which is
    // the palette's Midlight.
    return QApplication::palette().color(QPalette::Midlight);
}

void Readout::style(QLineEdit* box) {
    // Fetched on the first call and shared by all later ones.
    static const QFont font = WindowFonts::readout();
    box->setReadOnly(true);
    box->setFont(font);
    // Starting from the box's own palette leaves its other colours alone.
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, background());
    box->setPalette(palette);
    box->setTextMargins(0, 0, 0, 0);
}

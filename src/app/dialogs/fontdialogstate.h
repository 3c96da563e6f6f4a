#pragma once
// The font dialog's memory: the font last chosen in it, which it proposes next time.
// Only face, weight and italic are chosen; the size is offered but not used.

#include <QString>

struct FontDialogState {
    QString face = QStringLiteral("MS Sans Serif");
    int pixelHeight = 11; ///< character height in pixels
    int weight = 400;     ///< 400 regular, 700 bold (Windows weights)
    bool italic = false;
};

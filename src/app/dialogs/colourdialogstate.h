#pragma once
// What the colour dialog is shown with and what it gives back: its title and the colour it
// proposes, which becomes the chosen colour when the user accepts it. The custom colours
// the user keeps in the dialog are the program's own (kept in the user's settings).

#include <QColor>
#include <QString>

struct ColourDialogState {
    QString title;
    QColor colour;
};

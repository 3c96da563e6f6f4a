#pragma once
// A slider's read-out: the small box beside it that shows its value ("80", "70%",
// "+10%"), in the look every read-out of the window and its panels shares.

#include <QColor>
#include <QString>

#include "core/files/designfields.h"

class QLineEdit;

namespace Readout {

/// A read-out's text for value in the field table's form.
QString text(tessaly::DesignFields::Readout form, qint64 value);
/// Gives box the read-outs' look: read-only, the small read-out font, the scroll-bar
/// colour behind the text, no text margins.
void style(QLineEdit* box);
/// The system scroll-bar colour: the read-outs' background.
QColor background();

} // namespace Readout

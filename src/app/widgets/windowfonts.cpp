/*
 * Both font functions first make sure one shared list of fallback families is registered, then
 * build a font by family name with its size set in pixels.
 */
#include "app/widgets/windowfonts.h"

#include <QStringList>

namespace {

void addFontSubstitutes() {
    // The initialiser runs on the first call only, so later font requests skip the registration.
    static const bool added = [] {
        const QStringList substitutes{QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                      QStringLiteral("Arial"), QStringLiteral("Helvetica"),
                                      QStringLiteral("DejaVu Sans Condensed")};
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), substitutes);
        QFont::insertSubstitutions(QStringLiteral("Small Fonts"), substitutes);
        return true;
    }();
    (void)added;
}

} // namespace

QFont WindowFonts::window(int pixelHeight) {
    addFontSubstitutes();
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(pixelHeight);
    return f;
}

QFont WindowFonts::readout() {
    addFontSubstitutes();
    QFont f(QStringLiteral("Small Fonts"));
    f.setPixelSize(9);
    return f;
}

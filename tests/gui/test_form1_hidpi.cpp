// The preview at device pixel ratios other than 1: every pixel of the surface becomes a
// block of equal device pixels (nearest neighbour), never a blend of its neighbours.

#include <QtTest>

#include <cmath>

#include "formfixture.h"

using namespace formtest;

class HiDpiTest : public QObject {
    Q_OBJECT
private slots:
    void previewPixelsStayExact();
};

void HiDpiTest::previewPixelsStayExact() {
    Started s = start();
    DesignerWindow& f = *s.form;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    const qreal ratio = f.devicePixelRatioF();
    QVERIFY2(ratio > 1.0, "the test runs with a scale factor above 1");
    const QImage shown = f.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.width(), qRound(481 * ratio));
    // Every device pixel inside the preview must carry the colour of one of the logical
    // pixels it overlaps; a smoothing scaler would produce colours between them. At a
    // whole ratio that makes each logical pixel an exact block.
    auto logicalRange = [ratio](int device) {
        const int first = int(std::floor(device / ratio));
        const int last = int(std::ceil((device + 1) / ratio)) - 1;
        return std::pair<int, int>(first, last);
    };
    const int dxBegin = int(std::ceil(kPreview.left * ratio));
    const int dxEnd = int(std::floor(kPreview.right * ratio));
    const int dyBegin = int(std::ceil(kPreview.top * ratio));
    const int dyEnd = int(std::floor(kPreview.bottom * ratio));
    for (int dy = dyBegin; dy < dyEnd; ++dy) {
        const auto [ly0, ly1] = logicalRange(dy);
        for (int dx = dxBegin; dx < dxEnd; ++dx) {
            const auto [lx0, lx1] = logicalRange(dx);
            const uint32_t got = shown.pixel(dx, dy);
            bool found = false;
            for (int ly = ly0; ly <= ly1 && !found; ++ly) {
                for (int lx = lx0; lx <= lx1 && !found; ++lx) {
                    found = f.surface().pixel(lx, ly).argb() == got;
                }
            }
            if (!found) {
                QFAIL(qPrintable(QStringLiteral("device (%1, %2) is #%3, a colour none of the "
                                                "logical pixels (%4..%5, %6..%7) has")
                                     .arg(dx)
                                     .arg(dy)
                                     .arg(got & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                                     .arg(lx0)
                                     .arg(lx1)
                                     .arg(ly0)
                                     .arg(ly1)));
            }
        }
    }
}

int main(int argc, char** argv) {
    // Before the application exists: a whole and a fractional ratio are both run, the
    // fractional one by a second process (see the CMake file).
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) {
        qputenv("QT_SCALE_FACTOR", "2");
    }
    QApplication app(argc, argv);
    HiDpiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_form1_hidpi.moc"

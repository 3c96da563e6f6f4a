// The preview and the zoom at device pixel ratios other than 1: every pixel of the
// picture becomes a square of a whole number of equal device pixels (nearest neighbour),
// never a blend of its neighbours and never 1 and 2 device pixels in turn, as a
// fractional ratio would give. At 1.5 that is one device pixel per pixel, centred on the
// button's centre; at 2, two.

#include <QtTest>

#include <cmath>

#include "app/panels/previewzoom.h"
#include "app/panels/zoomview.h"
#include "app/widgets/wholepixelscale.h"
#include "formfixture.h"

using namespace formtest;

class HiDpiTest : public QObject {
    Q_OBJECT
private slots:
    void previewPixelsStayExact();
    void zoomPixelsStayExact();
};

namespace {

QString hex(QRgb c) {
    return QStringLiteral("#%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

} // namespace

void HiDpiTest::previewPixelsStayExact() {
    Started s = start();
    DesignerWindow& f = *s.form;
    // A caption with thin strokes and a one-pixel bevel step show uneven widths first.
    apply(f, {"ScrollBar1=151", "ScrollBar3=7"});
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    const qreal ratio = f.devicePixelRatioF();
    QVERIFY2(ratio > 1.0, "the test runs with a scale factor above 1");
    const QImage shown = f.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.width(), qRound(481 * ratio));
    const int block = WholePixelScale::factor(ratio);
    QCOMPARE(block, int(std::floor(ratio)));
    const QPoint centre(tessaly::ButtonRenderer::kCentreX, tessaly::ButtonRenderer::kCentreY);
    const QRgb face = f.surface().buttonFace().argb();
    const int dxBegin = int(std::ceil(kPreview.left * ratio));
    const int dxEnd = int(std::floor(kPreview.right * ratio));
    const int dyBegin = int(std::ceil(kPreview.top * ratio));
    const int dyEnd = int(std::floor(kPreview.bottom * ratio));
    for (int dy = dyBegin; dy < dyEnd; ++dy) {
        for (int dx = dxBegin; dx < dxEnd; ++dx) {
            const QPoint from = WholePixelScale::sourcePixel(ratio, centre, centre, QPoint(dx, dy));
            const QRgb want = f.surface().covers(from.x(), from.y())
                                  ? f.surface().pixel(from.x(), from.y()).argb()
                                  : face;
            const QRgb got = shown.pixel(dx, dy) | 0xFF000000;
            if (got != (want | 0xFF000000)) {
                QFAIL(qPrintable(QStringLiteral("device (%1, %2) is %3, pixel (%4, %5) is %6")
                                     .arg(dx)
                                     .arg(dy)
                                     .arg(hex(got))
                                     .arg(from.x())
                                     .arg(from.y())
                                     .arg(hex(want))));
            }
        }
    }
    // The button's centre pixel starts exactly at the centre's device position.
    const QPoint anchor = WholePixelScale::deviceAnchor(ratio, centre);
    QCOMPARE(WholePixelScale::sourcePixel(ratio, centre, centre, anchor), centre);
    QCOMPARE(WholePixelScale::sourcePixel(ratio, centre, centre, anchor - QPoint(1, 1)),
             centre - QPoint(1, 1));
}

void HiDpiTest::zoomPixelsStayExact() {
    Started s = start();
    DesignerWindow& f = *s.form;
    f.showZoom();
    PreviewZoom* zoom = f.zoom();
    zoom->setStep(1); // 2x
    QVERIFY(QTest::qWaitForWindowExposed(zoom));
    const qreal ratio = zoom->devicePixelRatioF();
    const QImage picture = zoom->picture().convertToFormat(QImage::Format_RGB32);
    const QImage shown = zoom->view()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int block = 2 * WholePixelScale::factor(ratio);
    QVERIFY(shown.width() >= picture.width() * block);
    QVERIFY(shown.height() >= picture.height() * block);
    for (int dy = 0; dy < picture.height() * block; ++dy) {
        for (int dx = 0; dx < picture.width() * block; ++dx) {
            if (shown.pixel(dx, dy) != picture.pixel(dx / block, dy / block)) {
                QFAIL(qPrintable(QStringLiteral("device (%1, %2)").arg(dx).arg(dy)));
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

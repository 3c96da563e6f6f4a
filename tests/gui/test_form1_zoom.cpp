// The zoom window: at every step its picture is the core's export picture (at the export
// scales the design as tessaly-export --scale renders it), drawn as equal blocks of
// pixels; it follows every edit and shows the pressed look while the mouse is held on
// it or on the preview.

#include <QComboBox>
#include <QtTest>

#include "app/panels/previewzoom.h"
#include "app/panels/zoomview.h"
#include "core/export/buttonexporter.h"
#include "core/sets/setexport.h"
#include "formfixture.h"

using namespace formtest;

namespace {

/// The core's picture of design at the zoom step, normal or pressed.
QImage corePicture(DesignerWindow& f, const tessaly::ButtonDesign& design, int step, bool pressed) {
    const PreviewZoom::Step& s = PreviewZoom::steps().at(std::size_t(step));
    tessaly::ButtonExporter exporter(f.textRenderer(), f.surface().buttonFace());
    const tessaly::ButtonDesign scaled =
        s.exportScale > 1 ? tessaly::SetExport::scaled(design, s.exportScale) : design;
    const auto pictures = exporter.render(scaled, tessaly::PictureFormat::Png, pressed);
    return PreviewZoom::toImage(pressed ? pictures.pressed : pictures.normal);
}

/// The first pixel where the view's own painting differs from picture magnified by
/// magnification (each pixel a block), or an empty string.
QString blockDifference(ZoomView* view, const QImage& picture, int magnification) {
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (shown.width() < picture.width() * magnification ||
        shown.height() < picture.height() * magnification) {
        return QStringLiteral("shown %1 x %2").arg(shown.width()).arg(shown.height());
    }
    for (int y = 0; y < picture.height() * magnification; ++y) {
        for (int x = 0; x < picture.width() * magnification; ++x) {
            const QRgb want = picture.pixel(x / magnification, y / magnification);
            if (shown.pixel(x, y) != want) {
                return QStringLiteral("(%1, %2)").arg(x).arg(y);
            }
        }
    }
    return {};
}

} // namespace

class ZoomTest : public QObject {
    Q_OBJECT
private slots:
    void stepsShowTheCorePicture_data();
    void stepsShowTheCorePicture();
    void pressedLook_data();
    void pressedLook();
};

void ZoomTest::stepsShowTheCorePicture_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("magnification");
    QTest::addColumn<int>("scale");
    const int expected[][2] = {{1, 1}, {2, 1}, {4, 1}, {8, 1}, {1, 2}, {1, 3}, {1, 4}};
    QCOMPARE(PreviewZoom::steps().size(), std::size(expected));
    for (int i = 0; i < int(std::size(expected)); ++i) {
        QTest::addRow("%s", PreviewZoom::steps()[std::size_t(i)].label)
            << i << expected[i][0] << expected[i][1];
    }
}

void ZoomTest::stepsShowTheCorePicture() {
    QFETCH(int, step);
    QFETCH(int, magnification);
    QFETCH(int, scale);
    Started s = start();
    DesignerWindow& f = *s.form;
    f.showZoom();
    PreviewZoom* zoom = f.zoom();
    QVERIFY(zoom != nullptr && zoom->isVisible());
    zoom->setStep(step);
    QCOMPARE(zoom->view()->magnification(), magnification);

    // Every kind of edit is followed at once: size, colour, caption, caption offset.
    const QStringList edits{"ScrollBar1=81",  "ScrollBar5=90", "Edit8=Zoom!",
                            "ScrollBar8=-30", "btntxt=1",      "ScrollBar4=200"};
    for (const QString& edit : edits) {
        apply(f, {edit});
        const QImage want = corePicture(f, f.state().design, step, false);
        QCOMPARE(zoom->picture().size(), QSize(int(f.state().design.buttonwidth) * scale,
                                               int(f.state().design.buttonheight) * scale));
        QVERIFY2(zoom->picture() == want.convertToFormat(zoom->picture().format()),
                 qPrintable(edit));
    }
    QCOMPARE(blockDifference(zoom->view(), zoom->picture(), magnification), QString());

    // The same step through the list the user chooses from.
    auto* choice = zoom->findChild<QComboBox*>(QStringLiteral("ZoomChoice"));
    QVERIFY(choice != nullptr);
    choice->setCurrentIndex(0);
    QCOMPARE(zoom->view()->magnification(), 1);
    QCOMPARE(zoom->picture().size(),
             QSize(int(f.state().design.buttonwidth), int(f.state().design.buttonheight)));
}

// Held on the zoom's picture or on the preview, the zoom shows the pressed picture; the
// release brings the normal one back.
void ZoomTest::pressedLook_data() {
    QTest::addColumn<bool>("onPreview");
    QTest::addColumn<int>("step");
    QTest::newRow("held on the zoom, 4x") << false << 2;
    QTest::newRow("held on the zoom, export scale 3") << false << 5;
    QTest::newRow("held on the preview, 8x") << true << 3;
}

void ZoomTest::pressedLook() {
    QFETCH(bool, onPreview);
    QFETCH(int, step);
    Started s = start();
    DesignerWindow& f = *s.form;
    apply(f, {"ScrollBar1=61", "ScrollBar2=33"});
    f.showZoom();
    PreviewZoom* zoom = f.zoom();
    zoom->setStep(step);
    const QImage normal = corePicture(f, f.state().design, step, false);
    const QImage pressed = corePicture(f, f.state().design, step, true);
    QVERIFY(normal != pressed);
    if (onPreview) {
        pressShape(f, "Shape1", QPoint(112, 82));
    } else {
        QTest::mousePress(zoom->view(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    }
    QVERIFY(zoom->showsPressed());
    QVERIFY(zoom->picture() == pressed.convertToFormat(zoom->picture().format()));
    QCOMPARE(blockDifference(zoom->view(), zoom->picture(), zoom->view()->magnification()),
             QString());
    if (onPreview) {
        releaseShape(f, "Shape1");
    } else {
        QTest::mouseRelease(zoom->view(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    }
    QVERIFY(!zoom->showsPressed());
    QVERIFY(zoom->picture() == normal.convertToFormat(zoom->picture().format()));
}

QTEST_MAIN(ZoomTest)
#include "test_form1_zoom.moc"

// The states view and the tool windows' places: every look the view shows is the frame
// the button set exports (the sheet and its high-density twin decoded from the files the
// set writes), it follows the design, and Escape closes it and the zoom window; the
// zoom window opens beside the designer and comes back where the user left it.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <string>

#include "app/panels/previewzoom.h"
#include "app/panels/statesview.h"
#include "app/panels/zoomview.h"
#include "app/widgets/toolplacement.h"
#include "app/widgets/usersettings.h"
#include "core/render/fonttextrenderer.h"
#include "core/sets/buttonset.h"
#include "core/sets/setexport.h"
#include "formfixture.h"

using namespace formtest;
using State = tessaly::ButtonSet::State;
using Side = ToolPlacement::Side;

namespace {

/// The sheet (scale 1) or its @Nx twin as the set writes it for design: every look of
/// the view, stacked in the view's order, decoded from the written PNG.
QImage exportedSheet(tessaly::TextRenderer& text, tessaly::Rgb face,
                     const tessaly::ButtonDesign& design, uint32_t scale) {
    tessaly::SetExport::Request request;
    request.kind = tessaly::SetExport::Kind::Sheet;
    request.states = StatesView::states();
    request.scale = scale;
    const std::string output = "states.png";
    const std::string wanted = scale > 1 ? "states@" + std::to_string(scale) + "x.png" : output;
    tessaly::SetExport sets(text, face);
    const tessaly::SetExport::Prepared prepared =
        sets.prepare(design, tessaly::SetExport::scaled(design, scale), request, output);
    for (const tessaly::SetExport::File& file : prepared.files) {
        if (file.path == wanted) {
            return QImage::fromData(QByteArray::fromStdString(file.bytes), "PNG")
                .convertToFormat(QImage::Format_RGB888);
        }
    }
    return {};
}

/// The first frame of the view that differs from the exported sheet's, or the first
/// pixel where a frame's widget paints something else than its frame; empty when none.
QString differenceFromSet(tessaly::TextRenderer& text, const StatesView& view,
                          const tessaly::ButtonDesign& design,
                          tessaly::Rgb face = tessaly::kDefaultButtonFace) {
    for (const bool scaled : {false, true}) {
        const uint32_t scale = scaled ? view.exportScale() : 1;
        const QImage sheet = exportedSheet(text, face, design, scale);
        const int w = int(design.buttonwidth * scale);
        const int h = int(design.buttonheight * scale);
        if (sheet.size() != QSize(w, h * int(StatesView::states().size()))) {
            return QStringLiteral("no sheet at %1x").arg(scale);
        }
        for (std::size_t i = 0; i < StatesView::states().size(); ++i) {
            const State state = StatesView::states()[i];
            const QString where = QStringLiteral("%1 at %2x")
                                      .arg(QString::fromUtf8(tessaly::ButtonSet::name(state)))
                                      .arg(scale);
            const QImage& shown = view.frame(state, scaled);
            if (shown.convertToFormat(QImage::Format_RGB888) != sheet.copy(0, int(i) * h, w, h)) {
                return where;
            }
            const QImage painted = view.frameView(state, scaled)
                                       ->grab()
                                       .toImage()
                                       .convertToFormat(QImage::Format_RGB32);
            if (painted != shown.convertToFormat(QImage::Format_RGB32)) {
                return where + QStringLiteral(" as painted");
            }
        }
    }
    return {};
}

/// Forgets the tool windows' kept places: each test starts from none.
void forgetPlaces() {
    QSettings settings = UserSettings::open();
    settings.remove(QStringLiteral("ZoomWindow"));
    settings.remove(QStringLiteral("StatesWindow"));
}

} // namespace

class StatesViewTest : public QObject {
    Q_OBJECT
private slots:
    void init() { forgetPlaces(); }
    void cleanup() { forgetPlaces(); }
    void framesAreTheSetsFrames_data();
    void framesAreTheSetsFrames();
    void followsTheDesign();
    void openedFromTheWindow_data();
    void openedFromTheWindow();
    void escapeCloses_data();
    void escapeCloses();
    void besideTheMainWindow_data();
    void besideTheMainWindow();
    void zoomComesBackWhereLeft();

private:
    tessaly::FontTextRenderer text_;
};

void StatesViewTest::framesAreTheSetsFrames_data() {
    QTest::addColumn<QString>("fields"); // key=value of the design, separated by ';'
    QTest::addColumn<uint>("scale");
    QTest::newRow("start design, 2x") << "" << 2u;
    // A caption with every style: the disabled look redraws the caption, the focus
    // mark sits on the normal one.
    QTest::newRow("bold italic underlined caption, 3x")
        << "buttontext=States;fontbold=1;fontitalic=1;fontunderline=1;textred=250" << 3u;
    QTest::newRow("no caption, odd size, deep bevel, 4x")
        << "buttontext=;buttonwidth=37;buttonheight=23;depth=9" << 4u;
    // So small a face holds no focus ring: the focus look is the normal one.
    QTest::newRow("tiny button, 2x") << "buttonwidth=10;buttonheight=10;depth=5" << 2u;
}

void StatesViewTest::framesAreTheSetsFrames() {
    QFETCH(QString, fields);
    QFETCH(uint, scale);
    tessaly::ButtonDesign design;
    for (const QString& field : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList kv = field.split(QLatin1Char('='));
        const tessaly::DesignFields::Row* row = tessaly::DesignFields::named(kv[0].toStdString());
        QVERIFY2(row != nullptr, qPrintable(kv[0]));
        if (row->numeric()) {
            row->set(design, kv[1].toLongLong());
        } else {
            design.*row->text = kv[1].toStdString();
        }
    }
    StatesView view(text_, tessaly::kDefaultButtonFace);
    view.follow(design);
    view.setExportScale(scale);
    view.show();
    QCOMPARE(view.exportScale(), scale);
    QCOMPARE(view.frame(State::Hover, true).size(),
             QSize(int(design.buttonwidth * scale), int(design.buttonheight * scale)));
    QCOMPARE(differenceFromSet(text_, view, design), QString());
    // The looks differ from one another where they should.
    QVERIFY(view.frame(State::Normal, false) != view.frame(State::Hover, false));
    QVERIFY(view.frame(State::Normal, false) != view.frame(State::Pressed, false));
}

// Each edit shown is drawn at once while the view is up; hidden, it draws at its next
// showing; the scale chosen in its list redraws the lower row.
void StatesViewTest::followsTheDesign() {
    tessaly::ButtonDesign design;
    StatesView view(text_, tessaly::kDefaultButtonFace);
    view.follow(design);
    view.show();
    design.red = 20;
    design.buttontext = "Live";
    view.follow(design);
    QCOMPARE(differenceFromSet(text_, view, design), QString());

    view.hide();
    design.buttonwidth = 131;
    view.follow(design);
    view.show();
    QCOMPARE(view.frame(State::Focus, false).width(), 131);
    QCOMPARE(differenceFromSet(text_, view, design), QString());

    auto* choice = view.findChild<QComboBox*>(QStringLiteral("StatesScale"));
    QVERIFY(choice != nullptr);
    QCOMPARE(choice->count(), int(StatesView::exportScales().size()));
    choice->setCurrentIndex(choice->count() - 1);
    QCOMPARE(view.exportScale(), StatesView::exportScales().back());
    QCOMPARE(view.frame(State::Pressed, true).width(),
             int(131 * StatesView::exportScales().back()));
    const uint32_t last = StatesView::exportScales().back();
    QCOMPARE(view.rowInfo(true), QStringLiteral("%1\u00d7: %2 \u00d7 %3 pixels")
                                     .arg(last)
                                     .arg(131 * last)
                                     .arg(design.buttonheight * last));
    QCOMPARE(view.rowInfo(false),
             QStringLiteral("1\u00d7: 131 \u00d7 %1 pixels").arg(design.buttonheight));
    QCOMPARE(differenceFromSet(text_, view, design), QString());
}

void StatesViewTest::openedFromTheWindow_data() {
    QTest::addColumn<bool>("fromMenu"); // false: Ctrl+T
    QTest::addColumn<QString>("focus");
    QTest::newRow("Ctrl+T in the caption box") << false << "Edit8";
    QTest::newRow("Ctrl+T on a slider") << false << "ScrollBar1";
    QTest::newRow("the window's context menu") << true << "Load";
}

// Ctrl+T (from any control) or the context menu's entry opens the states view beside the
// window; it follows every edit with the frames the window's own set export would write.
void StatesViewTest::openedFromTheWindow() {
    QFETCH(bool, fromMenu);
    QFETCH(QString, focus);
    Started s = start();
    DesignerWindow& f = *s.form;
    showActive(f);
    QAction* action = nullptr;
    for (QAction* a : f.actions()) {
        if (a->objectName() == QStringLiteral("StatesAction")) {
            action = a;
        }
    }
    QVERIFY(action != nullptr);
    QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    QWidget* target = ctl(f, qPrintable(focus));
    target->setFocus();
    if (fromMenu) {
        action->trigger();
    } else {
        QTest::keySequence(target, action->shortcut());
    }
    StatesView* view = f.statesView();
    QVERIFY(view != nullptr && view->isVisible());
    QVERIFY(!view->frameGeometry().intersects(f.frameGeometry()) ||
            view->width() > QGuiApplication::primaryScreen()->availableGeometry().width() / 2);
    // Nothing of the design changed, nor the caption box's text.
    QCOMPARE(valueOf(f, "Edit8"), QStringLiteral("text"));
    QVERIFY(!f.isWindowModified());
    const tessaly::Rgb face = f.surface().buttonFace();
    QCOMPARE(differenceFromSet(f.textRenderer(), *view, f.state().design, face), QString());
    for (const QString& edit :
         {QStringLiteral("ScrollBar1=61"), QStringLiteral("Edit8=Go"), QStringLiteral("btntxt=1"),
          QStringLiteral("ScrollBar4=200"), QStringLiteral("CheckBox4=1")}) {
        apply(f, {edit});
        QCOMPARE(differenceFromSet(f.textRenderer(), *view, f.state().design, face), QString());
    }
}

void StatesViewTest::escapeCloses_data() {
    QTest::addColumn<bool>("zoom");
    QTest::newRow("zoom window") << true;
    QTest::newRow("states view") << false;
}

// Escape closes the tool window that has the focus, from its list too; the designer
// stays up.
void StatesViewTest::escapeCloses() {
    QFETCH(bool, zoom);
    Started s = start();
    DesignerWindow& f = *s.form;
    showActive(f);
    QWidget* tool = nullptr;
    if (zoom) {
        f.showZoom();
        tool = f.zoom();
    } else {
        f.showStates();
        tool = f.statesView();
    }
    // The key as the window's focus widget gets it; it goes up to the window.
    auto* list = tool->findChild<QComboBox*>();
    QVERIFY(list != nullptr);
    QTest::keyClick(list, Qt::Key_Escape);
    QVERIFY(!tool->isVisible());
    QVERIFY(f.isVisible());
}

void StatesViewTest::besideTheMainWindow_data() {
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QSize>("tool");
    QTest::addColumn<int>("sides"); // 0: right first, 1: below first
    QTest::addColumn<QRect>("frame");
    const QRect main(300, 200, 400, 300); // on a 1280 x 1024 screen
    const QSize tool(200, 150);
    QTest::newRow("right") << main << tool << 0 << QRect(QPoint(700, 200), tool);
    QTest::newRow("right, slid up to stay on the screen")
        << QRect(300, 900, 400, 100) << tool << 0 << QRect(QPoint(700, 874), tool);
    QTest::newRow("no room right: left")
        << QRect(900, 200, 300, 300) << QSize(400, 150) << 0 << QRect(500, 200, 400, 150);
    QTest::newRow("below") << main << tool << 1 << QRect(QPoint(300, 500), tool);
    QTest::newRow("no room below: above")
        << QRect(300, 700, 400, 300) << QSize(600, 400) << 1 << QRect(300, 300, 600, 400);
    // Whole on no side: narrowed to the most room there is, here left of the window.
    QTest::newRow("narrowed to fit left")
        << QRect(400, 300, 490, 420) << QSize(480, 360) << 0 << QRect(0, 300, 400, 360);
    QTest::newRow("lowered to fit above")
        << QRect(100, 500, 1000, 400) << QSize(600, 600) << 1 << QRect(100, 0, 600, 500);
    // Not even at its minimum size: over the window, pulled onto the screen.
    QTest::newRow("too big for any side")
        << QRect(100, 100, 1000, 800) << QSize(500, 500) << 0 << QRect(780, 100, 500, 500);
    QTest::newRow("larger than the screen: cut to it, in the most room")
        << main << QSize(2000, 1500) << 1 << QRect(700, 0, 580, 1024);
}

void StatesViewTest::besideTheMainWindow() {
    QFETCH(QRect, main);
    QFETCH(QSize, tool);
    QFETCH(int, sides);
    QFETCH(QRect, frame);
    const std::vector<Side> order =
        sides == 0 ? std::vector{Side::Right, Side::Left, Side::Below, Side::Above}
                   : std::vector{Side::Below, Side::Above, Side::Right, Side::Left};
    QCOMPARE(ToolPlacement::beside(main, tool, QSize(300, 200), QRect(0, 0, 1280, 1024), order),
             frame);
}

// The zoom window opens beside the designer, not over it; moved and closed, it comes
// back in the next run where the user left it relative to the designer, at its size.
void StatesViewTest::zoomComesBackWhereLeft() {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Small enough to fit right of the designer on the test screen.
    {
        QSettings settings = UserSettings::open();
        settings.setValue(QStringLiteral("ZoomWindow/size"), QSize(300, 200));
    }
    QPoint left;
    {
        Started s = start();
        DesignerWindow& f = *s.form;
        f.move(screen.topLeft());
        showActive(f);
        f.showZoom();
        PreviewZoom* zoom = f.zoom();
        QCOMPARE(zoom->size(), QSize(300, 200));
        QVERIFY2(!zoom->frameGeometry().intersects(f.frameGeometry()),
                 qPrintable(QStringLiteral("zoom at %1,%2").arg(zoom->x()).arg(zoom->y())));
        QCOMPARE(zoom->pos(), QPoint(f.frameGeometry().right() + 1, f.frameGeometry().top()));
        // The user moves it down a little and makes it smaller, then closes it.
        left = zoom->pos() + QPoint(-20, 60);
        zoom->move(left);
        zoom->resize(290, 190);
        QCoreApplication::processEvents();
        zoom->close();
    }
    Started s = start();
    DesignerWindow& f = *s.form;
    f.move(screen.topLeft());
    showActive(f);
    f.showZoom();
    QCOMPARE(f.zoom()->pos(), left);
    QCOMPARE(f.zoom()->size(), QSize(290, 190));
}

int main(int argc, char** argv) {
    // Settings of this test's own: the other window tests, running at the same time,
    // open the zoom window and keep its place in the shared test settings.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    StatesViewTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_states_view.moc"

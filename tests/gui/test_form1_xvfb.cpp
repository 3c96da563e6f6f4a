// The real program on a virtual X server: its first frame on screen matches the core's
// render of the start-up design (and of a design named on the command line, whatever the
// bytes of its name), and its two ways out give their exit codes (Exit and "OK" on the
// promotional window: 1; a close request from the system: 0).
//
// Needs Xvfb and ImageMagick's import; skips, saying so, only when no X server can be
// started. Input reaches the program as events sent through the X server (no window
// manager runs, so the program's windows are the root window's children).

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

#include "core/files/buttonfile.h"
#include "core/render/buttondesign.h"
#include "core/render/buttonrenderer.h"
#include "core/render/fonttextrenderer.h"
#include "core/render/renderstate.h"
#include "core/render/surface.h"

namespace {

constexpr int kTimeoutMs = 20000;

struct XcbDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T> using XcbReply = std::unique_ptr<T, XcbDeleter>;

class XServer {
public:
    ~XServer() { stop(); }

    /// Starts Xvfb on a free display; returns an explanation when that is impossible.
    std::optional<QString> start() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            return QStringLiteral("Xvfb is not installed");
        }
        server_.setProgram(xvfb);
        server_.setArguments(
            {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-ac"});
        server_.start();
        if (!server_.waitForStarted(kTimeoutMs)) {
            return QStringLiteral("Xvfb did not start: %1").arg(server_.errorString());
        }
        QByteArray number;
        QElapsedTimer clock;
        clock.start();
        while (!number.contains('\n') && clock.elapsed() < kTimeoutMs &&
               server_.state() == QProcess::Running) {
            server_.waitForReadyRead(200);
            number += server_.readAllStandardOutput();
        }
        if (!number.contains('\n')) {
            return QStringLiteral("Xvfb gave no display: %1")
                .arg(QString::fromLocal8Bit(server_.readAllStandardError()));
        }
        display_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        conn_ = xcb_connect(display_.toLatin1().constData(), nullptr);
        if (xcb_connection_has_error(conn_) != 0) {
            return QStringLiteral("cannot connect to %1").arg(display_);
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
        return std::nullopt;
    }

    void stop() {
        if (conn_ != nullptr) {
            xcb_disconnect(conn_);
            conn_ = nullptr;
        }
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            server_.waitForFinished(5000);
        }
    }

    QString display() const { return display_; }

    xcb_atom_t atom(const char* name) {
        XcbReply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
            conn_, xcb_intern_atom(conn_, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr));
        return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    /// A mapped top-level window with this title, or 0.
    xcb_window_t findWindow(const QByteArray& title) {
        XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(conn_, xcb_query_tree(conn_, root_), nullptr));
        if (!tree) {
            return 0;
        }
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            XcbReply<xcb_get_window_attributes_reply_t> attrs(xcb_get_window_attributes_reply(
                conn_, xcb_get_window_attributes(conn_, children[i]), nullptr));
            if (!attrs || attrs->map_state != XCB_MAP_STATE_VIEWABLE) {
                continue;
            }
            XcbReply<xcb_get_property_reply_t> name(
                xcb_get_property_reply(conn_,
                                       xcb_get_property(conn_, 0, children[i], XCB_ATOM_WM_NAME,
                                                        XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                                       nullptr));
            if (!name) {
                continue;
            }
            const QByteArray value(static_cast<const char*>(xcb_get_property_value(name.get())),
                                   xcb_get_property_value_length(name.get()));
            // The designer's title also names its document once one is opened
            // ("café.tl2 – Tessaly 2.0"), so the name counts at the end.
            if (value == title || value.endsWith(" " + title)) {
                return children[i];
            }
        }
        return 0;
    }

    xcb_window_t waitForWindow(const QByteArray& title) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kTimeoutMs) {
            if (const xcb_window_t w = findWindow(title)) {
                return w;
            }
            QTest::qWait(50);
        }
        return 0;
    }

    /// The window's client area as the X server holds it.
    QImage grab(xcb_window_t window, int width, int height) {
        XcbReply<xcb_get_image_reply_t> img(xcb_get_image_reply(
            conn_,
            xcb_get_image(conn_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                          static_cast<uint16_t>(width), static_cast<uint16_t>(height), ~0u),
            nullptr));
        if (!img || img->depth != 24) {
            return {};
        }
        const uchar* data = xcb_get_image_data(img.get());
        QImage copy(data, width, height, width * 4, QImage::Format_RGB32);
        return copy.copy();
    }

    /// A press and release of the left button at (x, y) of window, sent to it.
    void click(xcb_window_t window, int x, int y) {
        XcbReply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
            conn_, xcb_translate_coordinates(conn_, window, root_, int16_t(x), int16_t(y)),
            nullptr));
        for (const uint8_t type : {uint8_t{XCB_BUTTON_PRESS}, uint8_t{XCB_BUTTON_RELEASE}}) {
            xcb_button_press_event_t e;
            std::memset(&e, 0, sizeof e);
            e.response_type = type;
            e.detail = 1;
            e.time = XCB_CURRENT_TIME;
            e.root = root_;
            e.event = window;
            e.child = XCB_NONE;
            e.root_x = at ? at->dst_x : int16_t(x);
            e.root_y = at ? at->dst_y : int16_t(y);
            e.event_x = int16_t(x);
            e.event_y = int16_t(y);
            e.state = type == XCB_BUTTON_RELEASE ? XCB_BUTTON_MASK_1 : 0;
            e.same_screen = 1;
            xcb_send_event(conn_, 0, window,
                           type == XCB_BUTTON_PRESS ? XCB_EVENT_MASK_BUTTON_PRESS
                                                    : XCB_EVENT_MASK_BUTTON_RELEASE,
                           reinterpret_cast<const char*>(&e));
            xcb_flush(conn_);
            QTest::qWait(100);
        }
    }

    /// The close request a window manager sends for its close command.
    void requestClose(xcb_window_t window) {
        xcb_client_message_event_t e;
        std::memset(&e, 0, sizeof e);
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = window;
        e.type = atom("WM_PROTOCOLS");
        e.data.data32[0] = atom("WM_DELETE_WINDOW");
        e.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(conn_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&e));
        xcb_flush(conn_);
    }

private:
    QProcess server_;
    QString display_;
    xcb_connection_t* conn_ = nullptr;
    xcb_window_t root_ = 0;
};

} // namespace

class XvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void firstFrameIsTheCoreRender();
    void opensADesignNamedInAnyBytes();
    void exitThenOkGivesOne();
    void systemCloseGivesZero();

private:
    /// Starts the program in a folder holding an all-off options file; returns its window.
    /// With design: that design saved in the folder under the file name designName (raw
    /// bytes, which a shell passes on as they are) and named on the command line.
    xcb_window_t startProgram(const tessaly::ButtonDesign* design = nullptr,
                              const QByteArray& designName = {});
    /// The window's picture once the preview differs from its background, or a null image.
    QImage waitForPreview(xcb_window_t window);
    /// Fails unless the preview area of shot is the core's render of design.
    static void expectCoreRender(const QImage& shot, const tessaly::ButtonDesign& design);
    /// Waits for the program to end (it may have ended already).
    bool finished() {
        return program_->state() == QProcess::NotRunning || program_->waitForFinished(kTimeoutMs);
    }

    XServer x_;
    std::optional<QString> noServer_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::string designFile_; ///< removed here: QDir cannot name a file that is not UTF-8
    std::unique_ptr<QProcess> program_;
};

void XvfbTest::initTestCase() {
    noServer_ = x_.start();
}

void XvfbTest::init() {
    if (noServer_) {
        QSKIP(qPrintable(QStringLiteral("no X server can be started: ") + *noServer_));
    }
}

void XvfbTest::cleanup() {
    if (program_ && program_->state() != QProcess::NotRunning) {
        program_->kill();
        program_->waitForFinished(5000);
    }
    program_.reset();
    if (!designFile_.empty()) {
        ::unlink(designFile_.c_str());
        designFile_.clear();
    }
    folder_.reset();
}

xcb_window_t XvfbTest::startProgram(const tessaly::ButtonDesign* design,
                                    const QByteArray& designName) {
    folder_ = std::make_unique<QTemporaryDir>();
    QFile options(folder_->filePath(QStringLiteral("tessaly2.opt")));
    if (!options.open(QIODevice::WriteOnly) || options.write("\0\0\0\0\r\n", 6) != 6) {
        return 0;
    }
    options.close();
    QStringList args;
    QString program = QStringLiteral(TESSALY_BINARY);
    if (design != nullptr) {
        designFile_ =
            QFile::encodeName(folder_->path()).toStdString() + "/" + designName.toStdString();
        tessaly::ButtonFile::save(designFile_, *design, !design->buttontext.empty());
        // The one .tl2 file, expanded by the shell to its name's bytes.
        args = {QStringLiteral("-c"), QStringLiteral("exec \"$0\" ./*.tl2"), program};
        program = QStringLiteral("/bin/sh");
    }
    program_ = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x_.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("QT_SCALE_FACTOR"));
    program_->setProcessEnvironment(env);
    program_->setWorkingDirectory(folder_->path());
    program_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program_->start(program, args);
    if (!program_->waitForStarted(kTimeoutMs)) {
        return 0;
    }
    return x_.waitForWindow("Tessaly 2.0");
}

QImage XvfbTest::waitForPreview(xcb_window_t window) {
    // Wait until the first paint has reached the server: the button's centre is drawn.
    QImage shot;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kTimeoutMs) {
        shot = x_.grab(window, 481, 387);
        if (!shot.isNull() && shot.pixel(240, 66 + 2) != shot.pixel(131, 11)) {
            break;
        }
        QTest::qWait(100);
    }
    return shot;
}

void XvfbTest::expectCoreRender(const QImage& shot, const tessaly::ButtonDesign& design) {
    // The preview area's corner is never drawn on: it is the button face the program
    // erases with, taken from its palette.
    const QRgb face = shot.pixel(131, 11);
    tessaly::Surface reference(
        tessaly::Surface::kClientArea,
        tessaly::Rgb{uint8_t(qRed(face)), uint8_t(qGreen(face)), uint8_t(qBlue(face))});
    tessaly::RenderState state;
    tessaly::FontTextRenderer text;
    tessaly::ButtonRenderer renderer(design, state, reference, text);
    renderer.drawbutton(0);

    const tessaly::Rect area = tessaly::ButtonRenderer::kPreviewArea;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const QRgb want = reference.pixel(x, y).argb() & 0xFFFFFF;
            const QRgb got = shot.pixel(x, y) & 0xFFFFFF;
            if (want != got) {
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2): screen #%3, core #%4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(got, 6, 16, QLatin1Char('0'))
                                     .arg(want, 6, 16, QLatin1Char('0'))));
            }
        }
    }
}

void XvfbTest::firstFrameIsTheCoreRender() {
    const xcb_window_t window = startProgram();
    QVERIFY2(window != 0, "the designer window did not appear");
    QImage shot = waitForPreview(window);
    QVERIFY2(!shot.isNull(), "no picture of the window");

    // The same picture taken by ImageMagick, the way a user would capture it.
    const QString import = QStandardPaths::findExecutable(QStringLiteral("import"));
    if (!import.isEmpty()) {
        QProcess capture;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), x_.display());
        capture.setProcessEnvironment(env);
        const QString file = folder_->filePath(QStringLiteral("shot.png"));
        capture.start(import, {QStringLiteral("-window"), QString::number(window), file});
        QVERIFY(capture.waitForFinished(kTimeoutMs));
        QCOMPARE(capture.exitCode(), 0);
        const QImage imported = QImage(file).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(imported.size(), QSize(481, 387));
        shot = imported;
    }

    tessaly::ButtonDesign design;
    design.depth = 8; // start-up derives it from the depth slider
    expectCoreRender(shot, design);
    // The button really is there: the lit top-left pixel of the default design.
    QCOMPARE(shot.pixel(201, 66) & 0xFFFFFF, QRgb(0x848484));
}

// A file name is bytes: one that is not UTF-8 opens as any other (the program takes it
// from the argument's bytes, not from Qt's decoded text).
void XvfbTest::opensADesignNamedInAnyBytes() {
    tessaly::ButtonDesign design;
    design.depth = 8;
    design.red = 200;
    design.green = 30;
    design.blue = 60;
    design.buttontext = "caf\u00e9";
    for (const QByteArray& name : {QByteArray("caf\xe9.tl2"), QByteArray("caf\xc3\xa9.tl2")}) {
        const xcb_window_t window = startProgram(&design, name);
        QVERIFY2(window != 0, "the designer window did not appear");
        // The start-up design is drawn first; the opened one replaces it.
        QImage shot;
        QElapsedTimer clock;
        clock.start();
        do {
            QTest::qWait(100);
            shot = waitForPreview(window);
        } while (!shot.isNull() && (shot.pixel(201, 66) & 0xFFFFFF) == QRgb(0x848484) &&
                 clock.elapsed() < kTimeoutMs);
        QVERIFY2(!shot.isNull(), "no picture of the window");
        expectCoreRender(shot, design);
        if (QTest::currentTestFailed()) {
            QFAIL(name.toPercentEncoding().constData()); // which of the names
        }
        cleanup();
    }
}

void XvfbTest::exitThenOkGivesOne() {
    const xcb_window_t window = startProgram();
    QVERIFY2(window != 0, "the designer window did not appear");
    x_.click(window, 368 + 52, 336 + 12); // "Exit"
    const xcb_window_t promo = x_.waitForWindow("Form2");
    QVERIFY2(promo != 0, "the promotional window did not appear");
    QVERIFY(program_->state() == QProcess::Running);
    x_.click(promo, 272 + 72, 352 + 12); // "OK"
    QVERIFY(finished());
    QCOMPARE(program_->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program_->exitCode(), 1);
}

void XvfbTest::systemCloseGivesZero() {
    const xcb_window_t window = startProgram();
    QVERIFY2(window != 0, "the designer window did not appear");
    x_.requestClose(window);
    QVERIFY(finished());
    QCOMPARE(program_->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program_->exitCode(), 0);
}

QTEST_MAIN(XvfbTest)
#include "test_form1_xvfb.moc"

// Program entry: the application, the designer window (its start-up runs inside its
// creation), then the event loop. The about and promotional windows are the designer
// window's own, made at their first showing: nothing of them is seen before, and a start
// that never shows them does not pay for their fonts and pictures.
#include <QApplication>
#include <QScreen>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "app/widgets/appicon.h"
#include "app/widgets/apptitle.h"
#include "app/widgets/errorbox.h"
#include "app/widgets/optionslocation.h"
#include "app/widgets/startarguments.h"
#include "app/window/designerwindow.h"
#include "core/base/errortext.h"
#include "core/base/streamwrite.h"

namespace {

// Runs `then` from the event loop right after the watched window's first paint, once.
class AfterFirstPaint : public QObject {
public:
    explicit AfterFirstPaint(std::function<void()> then) : then_(std::move(then)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued: the paint completes and reaches the screen first.
            QTimer::singleShot(0, qApp, then_);
        }
        return false;
    }

private:
    std::function<void()> then_;
};

constexpr const char* kUsage =
    "Usage: tessaly [OPTIONS] [--] [DESIGN.tl2]\n"
    "Design bevelled push-button pictures.\n"
    "\n"
    "  DESIGN.tl2         open this button file after start-up\n"
    "  --config-options   keep the options file in $XDG_CONFIG_HOME/tessaly (default\n"
    "                     ~/.config/tessaly) instead of the folder started from\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n"
    "  --                 end of options: a file name starting with '-' follows\n"
    "\n"
    "Qt's own options (-platform, -style, ...) are accepted too.\n";

/// Writes an answer to standard output: 0, or 1 with a message on standard error when it
/// could not be written whole (a full disk, a closed pipe), as the exporter does.
int printAnswer(const std::string& text) {
    const int reason = tessaly::StreamWrite::put(stdout, text);
    if (reason == 0) {
        return 0;
    }
    const std::string why =
        reason > 0 ? std::string(tessaly::kStreamWriteError) + ": " + std::strerror(reason)
                   : tessaly::messageBoxText(tessaly::kStreamWriteError);
    std::fprintf(stderr, "tessaly: standard output: %s\n", why.c_str());
    return 1;
}

/// --help and --version are answered before the application connects to a display, so
/// they work without one. Returns the exit code, or -1 to go on.
int answerInfoOptions(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            break; // a file named "--help" follows
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            return printAnswer(kUsage);
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            return printAnswer(std::string("tessaly ") + TESSALY_VERSION + "\n");
        }
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    if (const int code = answerInfoOptions(argc, argv); code >= 0) {
        return code;
    }
    QApplication app(argc, argv);
    // Qt has taken its own options out; what is left is ours and at most one button file.
    const std::optional<StartArguments> request =
        StartArguments::parse(QCoreApplication::arguments().mid(1));
    if (!request) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    try {
        AppIcon::initResources();
        ErrorBox::setTitle(applicationTitle(QCoreApplication::applicationFilePath()));
        QApplication::setApplicationDisplayName(QString());

        DesignerWindow form1(nullptr, nullptr, nullptr,
                             request->configOptions ? OptionsLocation::configFolder()
                                                    : OptionsLocation());

        // Benchmark hook, never set by users: with TESSALY_QUIT_AFTER_FIRST_PAINT=1 the
        // program ends (exit code 0) right after the designer window's first paint, so
        // start-up time can be measured as a whole process.
        AfterFirstPaint quitHook([] { QCoreApplication::exit(0); });
        if (qEnvironmentVariableIntValue("TESSALY_QUIT_AFTER_FIRST_PAINT") == 1) {
            form1.installEventFilter(&quitHook);
        }
        // The window icon after the first paint: on X11 it is handed over in every size,
        // which decodes every picture of it, and the window is seen a few milliseconds
        // sooner without that work in the way. Filters run last installed first, so the
        // icon is set before the benchmark hook ends the program.
        AfterFirstPaint iconHook([] { QApplication::setWindowIcon(AppIcon::icon()); });
        form1.installEventFilter(&iconHook);

        // Centred on the screen at its first showing.
        if (const QScreen* screen = form1.screen()) {
            form1.move(screen->availableGeometry().center() - form1.rect().center());
        }
        form1.show();
        if (!request->file.isEmpty()) {
            // After the start-up steps, from the event loop, as Open would: an error box
            // over the window for a bad file, and the window goes on. The name is the
            // argument's own bytes (Qt has taken its options out of argv, so it is the last
            // one): arguments() decodes them as UTF-8, and a name that is not would name
            // no file.
            const std::string file = argv[argc - 1];
            QTimer::singleShot(0, &form1, [&form1, file] { form1.openLocalFile(file); });
        }
        return app.exec();
    } catch (...) {
        // Start-up itself failed (no memory for the window's pictures, say): the error
        // box tells, instead of an abort.
        ErrorBox::run(nullptr, [] { throw; });
        return 1;
    }
}

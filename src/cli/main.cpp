// tessaly-export: Tessaly button designs exported as pictures from the command line.

#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "cli/commandline.h"
#include "cli/exportrun.h"
#include "cli/terminaltext.h"
#include "core/base/errortext.h"
#include "core/base/streamwrite.h"

namespace {

/// Writes text to standard output; a failed write (a full disk, say) is reported
/// as a picture's would be, and the run fails.
int writeOut(const std::string& text) {
    using namespace tessaly::cli;
    const int reason = tessaly::StreamWrite::put(stdout, text);
    if (reason == 0) {
        return ExportRun::kOk;
    }
    std::fprintf(stderr, "tessaly-export: standard output: %s\n",
                 (reason > 0 ? std::string(tessaly::kStreamWriteError) + ": " +
                                   TerminalText::systemReason(reason)
                             : tessaly::messageBoxText(tessaly::kStreamWriteError))
                     .c_str());
    return ExportRun::kFailed;
}

int run(std::vector<std::string> args) {
    using namespace tessaly::cli;
    CommandLine cl;
    try {
        cl = CommandLine::parse(args);
        // The parsed line holds its own copy of what the run needs (a batch's design list
        // is most of it): not twice.
        std::vector<std::string>().swap(args);
    } catch (const UsageError& e) {
        std::fprintf(stderr,
                     "tessaly-export: %s\nTry 'tessaly-export --help' for more information.\n",
                     TerminalText::escaped(e.message).c_str());
        return ExportRun::kUsage;
    }
    switch (cl.action) {
    case CommandLine::Action::Help:
        return writeOut(CommandLine::helpText());
    case CommandLine::Action::Version:
        return writeOut(std::string("tessaly-export ") + TESSALY_VERSION + "\n");
    case CommandLine::Action::Export:
        break;
    }
    return ExportRun(cl, stderr).run();
}

} // namespace

int main(int argc, char** argv) {
    // A reader that goes away (a FIFO or pipe as output) makes that one write fail with
    // EPIPE, reported as that file's failure; SIGPIPE would end the whole run unannounced.
    std::signal(SIGPIPE, SIG_IGN);
    // Whatever escapes the run ends it with a message and status 1, never with abort():
    // the run itself reports each design's failure and goes on with the others.
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "tessaly-export: %s\n",
                     tessaly::messageBoxText(tessaly::kOutOfMemory).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessaly-export: %s\n",
                     tessaly::cli::TerminalText::escaped(e.what()).c_str());
    }
    return tessaly::cli::ExportRun::kFailed;
}

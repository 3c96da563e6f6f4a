// tessaly-export: Tessaly button designs exported as pictures from the command line.

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "cli/commandline.h"
#include "cli/exportrun.h"
#include "cli/terminaltext.h"
#include "core/errortext.h"

namespace {

int run(const std::vector<std::string>& args) {
    using namespace tessaly::cli;
    CommandLine cl;
    try {
        cl = CommandLine::parse(args);
    } catch (const UsageError& e) {
        std::fprintf(stderr,
                     "tessaly-export: %s\nTry 'tessaly-export --help' for more information.\n",
                     TerminalText::escaped(e.message).c_str());
        return ExportRun::kUsage;
    }
    switch (cl.action) {
    case CommandLine::Action::Help:
        std::fputs(CommandLine::helpText().c_str(), stdout);
        return std::fflush(stdout) == 0 ? ExportRun::kOk : ExportRun::kFailed;
    case CommandLine::Action::Version:
        std::printf("tessaly-export %s\n", TESSALY_VERSION);
        return std::fflush(stdout) == 0 ? ExportRun::kOk : ExportRun::kFailed;
    case CommandLine::Action::Export:
        break;
    }
    return ExportRun(cl, stderr).run();
}

} // namespace

int main(int argc, char** argv) {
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

// tessaly-export: Tessaly button designs exported as pictures from the command line.

#include <cstdio>
#include <string>
#include <vector>

#include "cli/commandline.h"
#include "cli/exportrun.h"
#include "cli/setrun.h"

int main(int argc, char** argv) {
    using namespace tessaly::cli;
    const std::vector<std::string> args(argv + 1, argv + argc);
    CommandLine cl;
    try {
        cl = CommandLine::parse(args);
    } catch (const UsageError& e) {
        std::fprintf(stderr,
                     "tessaly-export: %s\nTry 'tessaly-export --help' for more information.\n",
                     e.message.c_str());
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
    if (cl.set != CommandLine::Set::None) {
        return SetRun(cl, stderr).run();
    }
    return ExportRun(cl, stderr).run();
}
